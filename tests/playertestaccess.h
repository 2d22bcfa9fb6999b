#pragma once
// The player's inner state that the player tests look at: its position timer.
#include <QTimer>

#include "player/mpvplayer.h"

struct TMPVPlayerTestAccess {
    static void TimerTick(TMPVPlayer &player) { player.TimerTick(); }
    static qint32 LastTimePos(const TMPVPlayer &player) { return player.FLastTimePos; }
    static bool PositionTimerActive(const TMPVPlayer &player) { return player.FTimer.isActive(); }
};
