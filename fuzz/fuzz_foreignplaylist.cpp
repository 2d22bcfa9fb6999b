// The M3U and PLS readers on any bytes: nothing they return may split into more lines
// on a write, and what an M3U write holds reads back as the same items.
#include <cstdlib>

#include "playlist/foreignplaylist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const QVector<TListEntry> &entries : {DecodeM3u(bytes), DecodePls(bytes)}) {
        QStringList items;
        for (const TListEntry &entry : entries) {
            if (entry.Item.isEmpty() || entry.LengthMs < -1)
                std::abort();
            items << entry.Item;
        }
        QStringList again;
        for (const TListEntry &entry : DecodeM3u(EncodeM3u(entries)))
            again << entry.Item;
        QStringList kept;
        for (const QString &item : items)
            if (!item.contains(QLatin1Char('\r')) && !item.contains(QLatin1Char('\n')) && QStringView(item).isValidUtf16()
                && item.trimmed() == item && !item.startsWith(QLatin1Char('#')))
                kept << item;
        if (again != kept)
            std::abort();
    }
    return 0;
}
