#pragma once
// An item's remembered track choices against the tracks it has now.
#include <optional>

#include "player/tracklist.h"
#include "store/statefile.h"

// The track of a type (1 audio, 2 subtitle) that plays now; for subtitles, "none" when
// none plays. nullopt when the item has no track of that type.
std::optional<TTrackChoice> ChosenTrack(const TMPVPlayerTrackList &tracks, int trackType);
// The index in tracks of the remembered choice: the same id with the same language and
// title, else the first track of the type with that language and title. -1 when no track
// fits (the file changed), and for "none".
int RememberedTrackIndex(const TMPVPlayerTrackList &tracks, int trackType, const TTrackChoice &choice);
