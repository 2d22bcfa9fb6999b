// Opening media: the one routine through which every item is opened.
#include "app/mainwindow.h"

#include <QAction>
#include <QMenu>

#include "app/itemrules.h"
#include "app/timetext.h"
#include "net/ytdlp.h"
#include "platform/prompts.h"
#include "player/mpvplayer.h"
#include "playlist/tracks.h"
#include "ui_mainwindow.h"

namespace {

// libmpv's quoting for an option value: the byte length between percent signs, so
// no character of the value can end it early.
QString QuotedOptionValue(const QString &value)
{
    return QStringLiteral("%%1%").arg(value.toUtf8().size()) + value;
}

} // namespace

void TForm1::BindOpening()
{
    connect(ui->MenuItem2, &QAction::triggered, this, [this] { MenuItem2Click(); });
    connect(ui->MenuItem4, &QAction::triggered, this, [this] { MenuItem4Click(); });
    mpv->OnFileLoaded = [this](QObject *) { mpvFileLoaded(); };
}

void TForm1::PlayItem(const QString &item, const QString &resolvedLink)
{
    // A page that cannot be resolved opens nothing, so it changes none of these.
    const bool wasOpening = FOpening;
    const bool wasWeb = FIsWeb;

    FOpening = true;
    FIsWeb = IsWebItem(item);
    QString link = resolvedLink;
    if (link.isEmpty() && IsVideoSitePage(item)) {
        QString answer;
        const bool ran = RunYtDlpFor(item, answer);
        if (!ran || !IsGoodYtDlpAnswer(answer)) {
            if (ran)
                FPrompts.ShowMessage(this, YtDlpFailureMessage());
            FOpening = wasOpening;
            FIsWeb = wasWeb;
            return;
        }
        link = answer;
    }

    const qint32 startMs = PrepareOpen(item);
    if (link.isEmpty())
        mpv->OpenMedia(item, startMs);
    else
        OpenLink(link, startMs);
    // The player drops settings sent before its first open, so they go with every item.
    mpv->SetVolume(FVolume);
    mpv->Resume(false);
    ApplySubtitleStyle();
    FCurrentFile = item;
    RemoveTrackItems(ui->MenuItem5);
    ui->Separator2->setVisible(true);
    RemoveTrackItems(ui->MenuItem6);
    AddToPlaylist(item, false);
    setWindowTitle(ItemCaption(item, FIsWeb));
}

void TForm1::OpenLink(const QString &link, qint32 startMs)
{
    const TYtDlpStreams streams = SplitYtDlpAnswer(link);
    if (streams.Audio.isEmpty()) {
        mpv->OpenMedia(streams.Media, startMs);
        return;
    }
    // Separate video and audio streams: the audio is loaded with the item, so its
    // track is there when the file has loaded.
    mpv->Initialize();
    QString options = QStringLiteral("audio-files-append=") + QuotedOptionValue(streams.Audio);
    if (startMs > 0)
        options += QStringLiteral(",start=") + QString::number(startMs / 1000.0, 'f', 3);
    mpv->Command({QStringLiteral("loadfile"), streams.Media, QStringLiteral("replace"), options});
}

void TForm1::MenuItem2Click()
{
    const QString file = FPrompts.AskOpenFile(this, TFileDialogRequest{});
    if (!file.isEmpty())
        PlayItem(file);
}

void TForm1::MenuItem4Click()
{
    close();
}

void TForm1::mpvFileLoaded()
{
    FPlaying = true;
    UpdatePlayButtons();
    FOpening = false;
    // The duration as the window keeps it: the low 32 bits, signed.
    FDuration = static_cast<qint32>(mpv->GetDurationMs());
    ui->TotalTime->setText(TimeText(FDuration));
    // The new item's tracks first, so the fit can tell a still image.
    mpv->RefreshTrackList();
    FitWindowToVideo();
    for (int i = 0; i <= mpv->TrackListHigh(); ++i)
        if (mpv->GetTrackTypeName(i) == QLatin1String("Audio"))
            AddTrackItem(ui->MenuItem6, i);
    for (int i = 0; i <= mpv->TrackListHigh(); ++i)
        if (mpv->GetTrackTypeName(i) == QLatin1String("Subtitle"))
            AddTrackItem(ui->MenuItem5, i);
    ResumeFileLoaded();
    ChaptersFileLoaded();
}
