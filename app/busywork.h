#pragma once
// Long work the main window does while it stays live: one piece at a time, and what
// each keeps the user (and the desktop) from doing meanwhile.
#include <QString>

enum class TBusyWork { None, ResolvingPage, LookingUpMovie, SavingCopy, MakingSheet };

struct TBusyRules {
    bool ItemChanges = false; // opening another item would race the work
    bool Transport = false;   // play, pause, stop and seeks would move the work's player
};
TBusyRules BusyRules(TBusyWork work);

// The status bar's line while the work runs.
QString BusyText(TBusyWork work);
