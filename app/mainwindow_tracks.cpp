// Tracks and subtitles: the audio and subtitle menus and the subtitle style.
#include "app/mainwindow.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "app/itemrules.h"
#include "dialogs/configdlg.h"
#include "platform/prompts.h"
#include "player/mpvplayer.h"
#include "playlist/subtitlefiles.h"
#include "playlist/tracks.h"
#include "ui_mainwindow.h"

namespace {

// Subtitle files first, anything else second.
constexpr char kSubtitleFilter[] = "Subtitles|*.srt;*.ass;*.ssa;*.vtt;*.sub|All files|*";

} // namespace

void TMainWindow::BindTracks()
{
    connect(ui->actionSubtitlesLoadFile, &QAction::triggered, this, [this] { SubtitlesLoadFileClick(); });

    // "None" follows the separator, before the track items; hidden until tracks are shown.
    FSubtitleNone = new QAction(QStringLiteral("None"), this);
    FSubtitleNone->setObjectName(QStringLiteral("actionSubtitlesNone"));
    FSubtitleNone->setCheckable(true);
    FSubtitleNone->setVisible(false);
    ui->menuSubtitles->addAction(FSubtitleNone);
    connect(FSubtitleNone, &QAction::triggered, this, [this] { SubtitlesNoneClick(); });

    mpv->OnTracksChanged = [this](QObject *) { mpvTracksChanged(); };
}

void TMainWindow::ApplySubtitleStyle()
{
    if (!FDialogs.ConfigDlg)
        return;
    const TFontChoice &font = FDialogs.ConfigDlg->SubtitleFont();
    // Each option is sent on its own: one that libmpv rejects leaves the others in force.
    for (const QString &option : SubtitleStyleOptions(font.Font.family(), font.Font.pointSize(), BgrFromColor(font.Color)))
        mpv->SetOption(option);
}

void TMainWindow::AddTrackItem(QMenu *menu, int trackIndex)
{
    ConnectTrackItem(AppendTrackItem(menu, trackIndex, mpv->GetTrackTitle(trackIndex)));
}

void TMainWindow::ConnectTrackItem(QAction *item)
{
    // Audio items select their track as subtitle items do, so the audio language can be switched.
    connect(item, &QAction::triggered, this, [this, item] { TrackItemClick(item); });
}

void TMainWindow::ShowTrackMenus()
{
    // A subtitle file beside the item is shown by what its name says ("English, forced").
    const QString itemName = FIsAddress ? QString() : QFileInfo(FCurrentFile).fileName();
    const auto captionOf = [this, itemName](int index) {
        return SubtitleFileCaption(itemName, mpv->TrackList().at(index)).value_or(mpv->GetTrackTitle(index));
    };
    for (QAction *item : ShowTrackRows(ui->menuAudio, TrackMenuRows(mpv->TrackList(), 1, captionOf)))
        ConnectTrackItem(item);
    const QVector<TTrackMenuRow> subtitles = TrackMenuRows(mpv->TrackList(), 2, captionOf);
    for (QAction *item : ShowTrackRows(ui->menuSubtitles, subtitles))
        ConnectTrackItem(item);
    FSubtitleNone->setVisible(true);
    FSubtitleNone->setChecked(std::none_of(subtitles.cbegin(), subtitles.cend(),
                                           [](const TTrackMenuRow &row) { return row.Checked; }));
}

void TMainWindow::mpvTracksChanged()
{
    // From PlayItem to the file-loaded event the menus wait for the new item's tracks.
    if (!FOpening)
        ShowTrackMenus();
}

void TMainWindow::TrackItemClick(QAction *sender)
{
    mpv->SelectTrack(TrackItemIndex(sender));
    CheckTrackItem(sender);
    if (sender->parent() == ui->menuSubtitles)
        FSubtitleNone->setChecked(false);
}

void TMainWindow::SubtitlesNoneClick()
{
    mpv->Command({QStringLiteral("set"), QStringLiteral("sid"), QStringLiteral("no")});
    for (QAction *item : TrackItems(ui->menuSubtitles))
        item->setChecked(false);
    FSubtitleNone->setChecked(true);
}

void TMainWindow::SubtitlesLoadFileClick()
{
    TFileDialogRequest request;
    request.Filter = QString::fromLatin1(kSubtitleFilter);
    const QString file = AskOpenFileWhereTheUserIs(request);
    if (file.isEmpty())
        return;
    // libmpv selects the added file; the menus follow its track list.
    AddSubtitleFiles({file});
}

void TMainWindow::AddSubtitleFiles(const QStringList &files)
{
    QStringList refused;
    for (const QString &file : files)
        if (mpv->AddTrack(2, file) < 0)
            refused << file;
    // The item plays on either way: a status line, long enough to read, not a failure of the item.
    if (!refused.isEmpty())
        ui->statusBar->showMessage(SubtitleFailureMessage(refused.last()), 10000);
    else if (!files.isEmpty())
        ui->statusBar->showMessage(QStringLiteral("Subtitles loaded: ") + QFileInfo(files.last()).fileName(), 3000);
}

void TMainWindow::AddSubtitlesBesideTheItem()
{
    if (FIsAddress)
        return;
    // A broken one among them is simply not listed, as with the files libmpv finds itself.
    for (const TSubtitleFile &file : SubtitleFilesToAdd(FCurrentFile))
        mpv->AddSubtitleFile(file.Path, QFileInfo(file.Path).fileName(), file.Tags.Lang);
}
