#pragma once
// The "hh:nn:ss" text of both time labels.
#include <QString>
#include <QtGlobal>

#include <optional>

// A millisecond count as hours, minutes and seconds of one day: hours wrap after
// 24, the fraction of a second is dropped, a negative count shows its magnitude.
QString TimeText(qint64 ms);

// What the user typed in Go to time: "h:mm:ss", "mm:ss" (the last part may have a
// fraction), seconds ("90", "90.5") or a share of the length ("25%"). The position,
// or nothing with the reason, said for the user. A length of 0 is unknown: a share
// cannot be taken of it and no position is past it.
struct TTimeEntry {
    std::optional<qint64> PositionMs;
    QString Problem;
};
TTimeEntry ParseTimeEntry(const QString &text, qint64 durationMs);
