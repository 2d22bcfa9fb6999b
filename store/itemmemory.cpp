/*
 * Turns the playing track into a choice that can be stored, and finds that choice again in a later
 * track list.
 */
#include "store/itemmemory.h"

std::optional<TTrackChoice> ChosenTrack(const TMPVPlayerTrackList &tracks, int trackType)
{
    bool any = false;
    for (const TMPVPlayerTrackInfo &t : tracks) {
        if (t.TrackType != trackType)
            continue;
        any = true;
        if (t.Selected)
            return TTrackChoice{t.ID, t.Lang, t.Title};
    }
    // Only subtitles can be "none" by choice; audio tracks with none selected give nullopt.
    if (any && trackType == 2)
        return TTrackChoice{};
    return std::nullopt;
}

int RememberedTrackIndex(const TMPVPlayerTrackList &tracks, int trackType, const TTrackChoice &choice)
{
    if (choice.Id == 0)
        return -1;
    const auto fits = [&](const TMPVPlayerTrackInfo &t) {
        return t.TrackType == trackType && t.Lang == choice.Lang && t.Title == choice.Title;
    };
    for (int i = 0; i < tracks.size(); ++i)
        if (fits(tracks[i]) && tracks[i].ID == choice.Id)
            return i;
    // Ids may have moved, so equal language and title suffice here.
    for (int i = 0; i < tracks.size(); ++i)
        if (fits(tracks[i]))
            return i;
    return -1;
}
