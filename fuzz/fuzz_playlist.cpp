// The playlist reader on any bytes; what it accepts must survive a write and a reread.
#include <cstdlib>

#include "playlist/playlistfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::optional<QStringList> items = DecodePlaylist(bytes);
    if (!items)
        return 0;
    for (const QString &item : *items)
        if (item.contains(QLatin1Char('\r')) || item.contains(QLatin1Char('\n')))
            std::abort(); // a line break inside an item would split it on the next read
    const std::optional<QStringList> again = DecodePlaylist(EncodePlaylist(*items));
    if (!again || *again != *items)
        std::abort();
    return 0;
}
