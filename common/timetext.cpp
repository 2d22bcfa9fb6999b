#include "common/timetext.h"

QString TimeText(qint64 ms)
{
    constexpr qint64 kDay = 86'400'000;
    // The count is a fraction of a day; only its time of day is shown.
    qint64 t = ms % kDay;
    if (t < 0)
        t = -t;
    const qint64 seconds = t / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
