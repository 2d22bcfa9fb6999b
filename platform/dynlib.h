#pragma once
// Dynamic libraries: load by file name, look up an exported name, release.
#include <QString>

#include <thread>

namespace platform {

using LibraryHandle = void *;

// Loads a library file; a bare name goes through the loader's normal search.
// Returns null when the file cannot be loaded.
LibraryHandle LoadLibraryFile(const QString &path);
// Null when the name is not exported.
void *LookupSymbol(LibraryHandle lib, const char *name);
// True when the platform reports the library released.
bool ReleaseLibrary(LibraryHandle lib);
// Keeps a loaded library mapped until the process ends, whatever is released later:
// for a library whose threads (or those of libraries it loaded) may outlive its use, and
// whose allocations must stay traceable to it until the end.
void KeepLoaded(LibraryHandle lib);

// Loads a library on a thread of its own while the caller goes on with other work: a
// large library (libmpv and the codecs it links) takes a good part of the start-up
// time, and a later LoadLibraryFile of the same name then finds it loaded. Holds its
// reference until destroyed; the destructor waits for the load to finish. The library
// itself stays loaded for the life of the process (see KeepLoaded).
class TLibraryPreload {
public:
    explicit TLibraryPreload(const QString &path);
    ~TLibraryPreload();
    TLibraryPreload(const TLibraryPreload &) = delete;
    TLibraryPreload &operator=(const TLibraryPreload &) = delete;

private:
    LibraryHandle FHandle = nullptr; // written by the thread, read after it is joined
    std::thread FThread;
};

} // namespace platform
