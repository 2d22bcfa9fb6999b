// Tracks and subtitles: the audio and subtitle menus and the subtitle style.
#include "app/mainwindow.h"

#include <QAction>
#include <QMenu>

#include "dialogs/configdlg.h"
#include "platform/prompts.h"
#include "player/mpvplayer.h"
#include "playlist/tracks.h"
#include "ui_mainwindow.h"

void TForm1::BindTracks()
{
    connect(ui->MenuItem7, &QAction::triggered, this, [this] { MenuItem7Click(); });
}

void TForm1::ApplySubtitleStyle()
{
    if (!FDialogs.ConfigDlg)
        return;
    const TFontChoice &font = FDialogs.ConfigDlg->SubtitleFont();
    // Each option is sent on its own: one that libmpv rejects leaves the others in force.
    for (const QString &option : SubtitleStyleOptions(font.Font.family(), font.Font.pointSize(), BgrFromColor(font.Color)))
        mpv->SetOption(option);
}

void TForm1::AddTrackItem(QMenu *menu, int trackIndex)
{
    // Audio items select their track as subtitle items do, so the audio language can be switched.
    QAction *item = AppendTrackItem(menu, trackIndex, mpv->GetTrackTitle(trackIndex));
    connect(item, &QAction::triggered, this, [this, item] { TrackItemClick(item); });
}

void TForm1::TrackItemClick(QAction *sender)
{
    mpv->SelectTrack(TrackItemIndex(sender));
    CheckTrackItem(sender);
}

void TForm1::MenuItem7Click()
{
    const QString file = FPrompts.AskOpenFile(this, TFileDialogRequest{});
    if (file.isEmpty())
        return;
    mpv->AddTrack(2, file);
}
