// The yt-dlp output on any bytes: joined into lines, judged, split into streams.
#include <cstdlib>

#include "net/ytdlp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = JoinOutputLines(bytes);
    if (!text.isEmpty() && !text.endsWith(QLatin1String("\r\n")))
        std::abort();
    IsGoodYtDlpAnswer(text);
    const TYtDlpStreams streams = SplitYtDlpAnswer(text);
    // Addresses handed to the player never carry a line break.
    for (const QString &s : {streams.Media, streams.Audio})
        if (s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')))
            std::abort();
    return 0;
}
