/*
 * Turns millisecond counts into clock text and typed text into a position. ParseTimeEntry tries a
 * share, then a clock time, then plain seconds, and works in floating-point milliseconds until the
 * range checks have passed. Its refusals quote the item's length through TimeText, so there a
 * length of a day or more appears wrapped.
 */
#include "common/timetext.h"

#include <QRegularExpression>

#include <cmath>

QString TimeText(qint64 ms)
{
    constexpr qint64 kDay = 86'400'000;
    // The count is a fraction of a day; only its time of day is shown.
    qint64 t = ms % kDay;
    // Taking the remainder first keeps the negation from overflowing. For example, -90061000
    // leaves -3661000 and shows as 01:01:01.
    if (t < 0)
        t = -t;
    const qint64 seconds = t / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

TTimeEntry ParseTimeEntry(const QString &text, qint64 durationMs)
{
    const QString typed = text.trimmed();
    TTimeEntry entry;
    // PositionMs is set only at the very end, so each refusal leaves it empty.
    const auto refuse = [&entry](const QString &why) {
        entry.Problem = why;
        return entry;
    };
    static const QRegularExpression kShare(QStringLiteral("^(\\d{1,3}(?:[.,]\\d+)?)\\s*%$"));
    static const QRegularExpression kClock(
        QStringLiteral("^(?:(\\d+):)?(\\d+):(\\d{1,2}(?:[.,]\\d+)?)$"));
    static const QRegularExpression kSeconds(QStringLiteral("^\\d+(?:[.,]\\d+)?$"));
    const auto number = [](QString digits) {
        digits.replace(QLatin1Char(','), QLatin1Char('.'));
        return digits.toDouble();
    };
    double ms = 0;
    if (const QRegularExpressionMatch m = kShare.match(typed); m.hasMatch()) {
        const double share = number(m.captured(1));
        if (share > 100)
            return refuse(QStringLiteral("A share of the length is at most 100%."));
        if (durationMs <= 0)
            return refuse(QStringLiteral("The length of this item is not known: type a time instead."));
        // "25%" of 7200000 ms gives 1800000.
        ms = share / 100 * double(durationMs);
    } else if (const QRegularExpressionMatch m = kClock.match(typed); m.hasMatch()) {
        const bool withHours = !m.captured(1).isEmpty();
        const double minutes = number(m.captured(2));
        const double seconds = number(m.captured(3));
        // In "h:mm:ss" the minutes are those of an hour; the seconds always of a minute.
        if (seconds >= 60 || (withHours && minutes >= 60))
            return refuse(QStringLiteral("\"%1\" is not a time: minutes and seconds go up to 59.").arg(typed));
        // "1:02:03" gives (3600 + 120 + 3) * 1000 = 3723000. Without hours the minutes may pass
        // 59, so "90:00" gives 5400000.
        ms = ((withHours ? number(m.captured(1)) * 3600 : 0) + minutes * 60 + seconds) * 1000;
    } else if (kSeconds.match(typed).hasMatch()) {
        ms = number(typed) * 1000;
    } else {
        return refuse(typed.isEmpty()
                          ? QStringLiteral("Type a time such as 1:02:03, 12:30, 90 or 25%.")
                          : QStringLiteral("\"%1\" is not a time. Type one such as 1:02:03, 12:30, 90 or 25%.")
                                .arg(typed));
    }
    // A position exactly at the end is accepted.
    if (durationMs > 0 && ms > double(durationMs))
        return refuse(QStringLiteral("%1 is past the end of this item (%2).").arg(typed, TimeText(durationMs)));
    // Past what a position can hold: no item is that long.
    if (ms > 1e15)
        return refuse(QStringLiteral("%1 is past the end of this item.").arg(typed));
    entry.PositionMs = static_cast<qint64>(std::llround(ms));
    return entry;
}
