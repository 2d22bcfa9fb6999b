// Tracks and subtitles: the audio and subtitle menus and the subtitle style.
#include "app/unit1.h"

#include "ui_unit1.h"

void TForm1::BindTracks()
{
}

void TForm1::ApplySubtitleStyle()
{
}

void TForm1::AddTrackItem(QMenu *menu, int trackIndex)
{
    Q_UNUSED(menu);
    Q_UNUSED(trackIndex);
}
