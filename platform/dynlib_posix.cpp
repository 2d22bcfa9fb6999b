/*
 * Wraps dlopen and its relatives, whose handles count references: a release unmaps a library only
 * when no reference or "no delete" mark holds it.
 */
#include "platform/dynlib.h"

#include <dlfcn.h>
#include <link.h>

namespace platform {

LibraryHandle LoadLibraryFile(const QString &path)
{
    const QByteArray name = path.toLocal8Bit();
    // With RTLD_NOW an unresolved function fails the load here, not at its first call.
    return dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
}

void *LookupSymbol(LibraryHandle lib, const char *name)
{
    return lib ? dlsym(lib, name) : nullptr;
}

bool ReleaseLibrary(LibraryHandle lib)
{
    return lib && dlclose(lib) == 0;
}

void KeepLoaded(LibraryHandle lib)
{
    link_map *map = nullptr;
    if (!lib || dlinfo(lib, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return;
    // Opening it again with "no delete" marks the loaded object itself; the extra
    // reference can go at once.
    if (void *again = dlopen(map->l_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
        dlclose(again);
}

// FHandle is declared before FThread, so its null is set before the thread can write it.
TLibraryPreload::TLibraryPreload(const QString &path)
    : FThread([this, name = path.toLocal8Bit()] {
        FHandle = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    })
{
}

TLibraryPreload::~TLibraryPreload()
{
    // The join must come first: FHandle has no lock.
    FThread.join();
    if (FHandle)
        dlclose(FHandle);
}

} // namespace platform
