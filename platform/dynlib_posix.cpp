#include "platform/dynlib.h"

#include <dlfcn.h>

namespace platform {

LibraryHandle LoadLibraryFile(const QString &path)
{
    const QByteArray name = path.toLocal8Bit();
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

} // namespace platform
