// Opening media: the one routine through which every item is opened.
#include "app/mainwindow.h"

#include <QAction>
#include <QFileInfo>

#include <algorithm>
#include <QMenu>
#include <QStatusBar>

#include "app/itemrules.h"
#include "common/timetext.h"
#include "net/ytdlp.h"
#include "platform/prompts.h"
#include "player/mpvplayer.h"
#include "playlist/medialist.h"
#include "playlist/playlistmodel.h"
#include "playlist/tracks.h"
#include "ui_mainwindow.h"

void TMainWindow::BindOpening()
{
    connect(ui->actionFileOpen, &QAction::triggered, this, [this] { FileOpenClick(); });
    connect(ui->actionFileOpenFolder, &QAction::triggered, this, [this] { FileOpenFolderClick(); });
    // Its shortcut works in fullscreen too, where the menu bar is hidden.
    addAction(ui->actionFileOpenFolder);
    connect(ui->actionFileExit, &QAction::triggered, this, [this] { FileExitClick(); });
    mpv->OnFileLoaded = [this](QObject *) { mpvFileLoaded(); };
}

void TMainWindow::PlayItem(const QString &item, const QString &resolvedLink)
{
    // Refused, not queued: the user sees why in the status bar.
    if (RefuseItemChange())
        return;
    // A page is opened once yt-dlp has answered; one that cannot be resolved opens
    // nothing and changes nothing here.
    if (resolvedLink.isEmpty() && IsVideoSitePage(item)) {
        ResolveAndPlay(item, this);
        return;
    }
    FOpening = true;
    FFailedInRow = 0;
    FIsAddress = IsAddress(item);
    const QString link = resolvedLink;

    const qint32 startMs = PrepareOpen(item);
    SeekPreviewItemChanged();
    if (link.isEmpty())
        mpv->OpenMedia(item, startMs);
    else
        OpenLink(link, startMs);
    // The player drops settings sent before its first open, so they go with every item.
    mpv->SetVolume(FVolume);
    mpv->SetSpeed(FSpeedPercent);
    StartItemAdjustments(FItemMemory);
    mpv->Resume(false);
    ApplySubtitleStyle();
    FCurrentFile = item;
    RemoveTrackItems(ui->menuSubtitles);
    ui->separatorSubtitlesTracks->setVisible(true);
    RemoveTrackItems(ui->menuAudio);
    AddToPlaylist(item, false);
    FPlaylist->SetCurrentItem(item);
    setWindowTitle(ItemCaption(item, FIsAddress));
}

void TMainWindow::OpenLink(const QString &link, qint32 startMs)
{
    // Separate video and audio streams: the audio is loaded with the item, so its
    // track is there when the file has loaded.
    const TYtDlpStreams streams = SplitYtDlpAnswer(link);
    mpv->OpenMedia(streams.Media, startMs, streams.Audio);
}

void TMainWindow::FollowPlayedFile()
{
    const QString played = mpv->GetPropertyString("path");
    if (played.isEmpty() || played == FCurrentFile)
        return;
    // A stream link or anything else the playlist does not hold leaves all as it is.
    const int i = FPlaylist->IndexOf(played);
    if (i < 0)
        return;
    FCurrentFile = FPlaylist->Item(i);
    FPlaylist->SetCurrentItem(FCurrentFile);
    SelectPlaylistRow(i);
    setWindowTitle(ItemCaption(FCurrentFile, FIsAddress));
}

void TMainWindow::ShowVideoCard()
{
    const bool loaded = mpv->IsInitialized() && !FOpening && !mpv->GetPropertyString("path").isEmpty();
    FVideoCard->Show(loaded ? VideoCardFor(true, PictureKindOf(mpv->TrackList()), FCurrentFile,
                                           mpv->GetPropertyString("metadata/by-key/title"),
                                           mpv->GetPropertyString("metadata/by-key/artist"))
                            : VideoCardFor(false, TPictureKind::None, {}, {}, {}));
}

void TMainWindow::ShowItemFailure(const QString &message)
{
    FOpening = false;
    FFailureShown = message;
    ui->statusBar->showMessage(message);
    FPlaying = false;
    UpdatePlayButtons();
    FDuration = 0;
    ui->totalTimeLabel->setText(TimeText(0));
    ui->elapsedTimeLabel->setText(TimeText(0));
    ui->seekBarFill->resize(0, ui->seekBarFill->height());
    ShowVideoCard();
}

void TMainWindow::OpenItems(const QStringList &items)
{
    if (items.isEmpty())
        return;
    // A subtitle file dropped or chosen for the playing item is not an item of its own.
    const bool subtitlesOnly = std::all_of(items.cbegin(), items.cend(), [](const QString &i) { return IsSubtitleFileName(i); });
    if (subtitlesOnly && !FCurrentFile.isEmpty() && mpv->IsInitialized()) {
        AddSubtitleFiles(items);
        return;
    }
    // A playlist file opens as the items it lists, each the item it is.
    QHash<QString, qint64> lengths;
    const QStringList expanded = ExpandListFiles(items, lengths);
    if (expanded.isEmpty())
        return;
    PlayItem(expanded.first());
    if (expanded.size() > 1)
        AddTextsToPlaylist(expanded.mid(1));
    ShowListedLengths(lengths);
}

void TMainWindow::FileOpenClick()
{
    OpenItems(AskMediaFilesWhereTheUserIs());
}

void TMainWindow::FileOpenFolderClick()
{
    if (const QString folder = AskFolderWhereTheUserIs(); !folder.isEmpty())
        PlayItem(folder);
}

QStringList TMainWindow::AskMediaFilesWhereTheUserIs()
{
    TFileDialogRequest request;
    request.Filter = MediaOpenFilter();
    request.Folder = OpenDialogFolder(FCurrentFile, FIsAddress, FLastFolder);
    const QStringList files = FPrompts.AskOpenFiles(this, request);
    if (!files.isEmpty())
        FLastFolder = QFileInfo(files.first()).absolutePath();
    return files;
}

QString TMainWindow::AskFolderWhereTheUserIs()
{
    const QString folder = FPrompts.AskFolder(this, OpenDialogFolder(FCurrentFile, FIsAddress, FLastFolder));
    if (!folder.isEmpty())
        FLastFolder = folder;
    return folder;
}

QString TMainWindow::AskOpenFileWhereTheUserIs(TFileDialogRequest request)
{
    request.Folder = OpenDialogFolder(FCurrentFile, FIsAddress, FLastFolder);
    const QString file = FPrompts.AskOpenFile(this, request);
    if (!file.isEmpty())
        FLastFolder = QFileInfo(file).absolutePath();
    return file;
}

void TMainWindow::FileExitClick()
{
    close();
}

void TMainWindow::mpvFileLoaded()
{
    FPlaying = true;
    UpdatePlayButtons();
    FOpening = false;
    if (!FFailureShown.isEmpty() && ui->statusBar->currentMessage() == FFailureShown)
        ui->statusBar->clearMessage();
    FFailureShown.clear();
    FollowPlayedFile();
    // The duration as the window keeps it: the low 32 bits, signed.
    FDuration = static_cast<qint32>(mpv->GetDurationMs());
    ui->totalTimeLabel->setText(TimeText(FDuration));
    // The new item's tracks first, so the fit can tell a still image.
    AddSubtitlesBesideTheItem();
    mpv->RefreshTrackList();
    // A song is known by its title more than by its file name.
    if (const TPictureKind picture = PictureKindOf(mpv->TrackList()); picture == TPictureKind::None || picture == TPictureKind::AlbumArt)
        if (const QString caption = TaggedCaption(mpv->GetPropertyString("metadata/by-key/title")); !caption.isEmpty())
            setWindowTitle(caption);
    ShowVideoCard();
    FitWindowToVideo();
    ShowTrackMenus();
    AdjustmentsFileLoaded();
    ResumeFileLoaded();
    ChaptersFileLoaded();
    SeekPreviewFileLoaded();
    AccessibilityFileLoaded();
}
