/*
 * Loads libmpv at run time and fills the tables MPVClient and MPVRender with its functions. A load
 * resolves the listed names, then either keeps the library or empties the table again. Client and
 * render tables hold separate handles and are released separately. CreateHandle needs a filled
 * client table.
 */
#include "player/mpvclient.h"

#include "platform/dynlib.h"
#include "platform/platform.h"

const char *const DefaultMPVLibraryName = platform::kDefaultMPVLibrary;

TMPVClientTable MPVClient;
TMPVRenderTable MPVRender;

namespace {

QString LibraryOrDefault(const QString &path)
{
    return path.isEmpty() ? QString::fromUtf8(DefaultMPVLibraryName) : path;
}

template <typename Fn>
void Resolve(platform::LibraryHandle lib, Fn &entry, const char *name)
{
    // The symbol's name is also the member's name, so the entry lists keep both in step.
    entry = reinterpret_cast<Fn>(platform::LookupSymbol(lib, name));
}

} // namespace

int LoadClientLibrary(const QString &path)
{
    MPVClient.Handle = platform::LoadLibraryFile(LibraryOrDefault(path));
    if (!MPVClient.Handle)
        return MPV_ERROR_GENERIC;

    // Only a missing required entry fails the load; an optional one stays null and must be tested
    // before use.
    bool complete = true;
#define MPV_RESOLVE(name, required)                    \
    Resolve(MPVClient.Handle, MPVClient.name, #name); \
    if (required && !MPVClient.name)                   \
        complete = false;
    MPV_CLIENT_ENTRIES(MPV_RESOLVE)
#undef MPV_RESOLVE

    if (!complete) {
        UnloadClientLibrary();
        return MPV_ERROR_UNSUPPORTED;
    }
    // Once accepted, libmpv stays for the life of the process: unloading it would take
    // the libraries it loaded with it, threads they may still run and what they hold.
    platform::KeepLoaded(MPVClient.Handle);
    return 0;
}

void UnloadClientLibrary()
{
    // The entries are cleared whatever ReleaseLibrary answers, but Handle is kept when it reports
    // failure.
    if (MPVClient.Handle && platform::ReleaseLibrary(MPVClient.Handle))
        MPVClient.Handle = nullptr;
#define MPV_CLEAR(name, required) MPVClient.name = nullptr;
    MPV_CLIENT_ENTRIES(MPV_CLEAR)
#undef MPV_CLEAR
}

bool IsClientLibraryLoaded()
{
    return MPVClient.Handle != nullptr;
}

TMPVHandle CreateHandle()
{
    if (!MPVClient.mpv_create || !MPVClient.mpv_terminate_destroy)
        return {};
    // The release function travels with the handle, so clearing the table later does not stop the
    // handle from being destroyed.
    return TMPVHandle(MPVClient.mpv_create(), TMPVHandleRelease{MPVClient.mpv_terminate_destroy});
}

int ProbeEngine(const QString &path)
{
    // A library already loaded counts as working; path is not compared with it.
    if (IsClientLibraryLoaded())
        return 0;
    if (LoadClientLibrary(path) != 0)
        return MPV_ERROR_GENERIC;

    int result = 0;
    // The probe loaded the library, so it always unloads it again, whatever the outcome.
    if (TMPVHandle handle = CreateHandle()) {
        // The handle lives only inside this if statement, so it is destroyed before the library is
        // unloaded below.
        if (MPVClient.mpv_initialize(handle.get()) != 0)
            result = MPV_ERROR_UNINITIALIZED;
    } else {
        result = MPV_ERROR_UNSUPPORTED;
    }
    UnloadClientLibrary();
    return result;
}

bool IsRenderLibraryLoaded()
{
    // One null entry is enough to make the whole table count as not loaded.
    bool all = MPVRender.Handle != nullptr;
#define MPV_CHECK(name, required) all = all && MPVRender.name != nullptr;
    MPV_RENDER_ENTRIES(MPV_CHECK)
#undef MPV_CHECK
    return all;
}

bool LoadRenderLibrary(const QString &path)
{
    if (IsRenderLibraryLoaded())
        return true;
    MPVRender.Handle = platform::LoadLibraryFile(LibraryOrDefault(path));
    if (!MPVRender.Handle)
        return false;
#define MPV_RESOLVE(name, required) Resolve(MPVRender.Handle, MPVRender.name, #name);
    MPV_RENDER_ENTRIES(MPV_RESOLVE)
#undef MPV_RESOLVE
    if (!IsRenderLibraryLoaded()) {
        UnloadRenderLibrary();
        return false;
    }
    platform::KeepLoaded(MPVRender.Handle);
    return true;
}

void UnloadRenderLibrary()
{
    if (MPVRender.Handle && platform::ReleaseLibrary(MPVRender.Handle))
        MPVRender.Handle = nullptr;
#define MPV_CLEAR(name, required) MPVRender.name = nullptr;
    MPV_RENDER_ENTRIES(MPV_CLEAR)
#undef MPV_CLEAR
}
