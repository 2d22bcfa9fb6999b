#pragma once
// The "hh:nn:ss" text of both time labels.
#include <QString>
#include <QtGlobal>

// A millisecond count as hours, minutes and seconds of one day: hours wrap after
// 24, the fraction of a second is dropped, a negative count shows its magnitude.
QString TimeText(qint64 ms);
