#pragma once
// Dynamic libraries: load by file name, look up an exported name, release.
#include <QString>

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
// for a library whose threads (or those of libraries it loaded) may outlive its use.
void KeepLoaded(LibraryHandle lib);

} // namespace platform
