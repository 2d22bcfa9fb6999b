#include "app/mainwindow.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QSplitterHandle>
#include <QStyle>
#include <QVBoxLayout>

#include "widgets/appresources.h"
#include "widgets/scaling.h"
#include "widgets/videocard.h"
#include "dialogs/infodlg.h"
#include "dialogs/webdlg.h"
#include "dialogs/configdlg.h"
#include "dialogs/tubedlg.h"
#include "dialogs/moviedlg.h"
#include "dialogs/aboutdlg.h"
#include "net/ytdlp.h"
#include "tools/filecopy.h"
#include "tools/thumbsheet.h"
#include "platform/platform.h"
#include "platform/prompts.h"
#include "player/mpvplayer.h"
#include "ui_mainwindow.h"

namespace {

// Designed client area (below the menu bar) and place of the main window.
constexpr QSize kDesignedClientSize(600, 419);
constexpr QPoint kDesignedPosition(467, 170);
constexpr int kGridWidth = 300;

// A theme icon with the style's own picture as fallback.
struct TGlyph {
    const char *ThemeName;
    QStyle::StandardPixmap Fallback;
};

QIcon GlyphIcon(const QStyle *style, const TGlyph &glyph)
{
    return QIcon::fromTheme(QString::fromLatin1(glyph.ThemeName), style->standardIcon(glyph.Fallback));
}

void FillPanel(QWidget *panel, const QColor &color)
{
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, color);
    panel->setPalette(pal);
    panel->setAutoFillBackground(true);
}

} // namespace

TMainWindow::TMainWindow(const TMainWindowContext &context, QWidget *parent)
    : QMainWindow(parent)
    , FRendererMode(context.RendererMode)
    , FOutputLearner(context.OutputLearner)
    , FPrompts(context.Prompts)
    , FArguments(context.Arguments)
    , FLogicalDpi(context.LogicalDpi)
    , ui(std::make_unique<Ui::TMainWindow>())
{
    InitAppResources();
    ui->setupUi(this);

    // The player's settings as the window stores them; FormCreate picks the output.
    mpv = std::make_unique<TMPVPlayer>(nullptr, context.LibraryPath);
    mpv->setObjectName(QStringLiteral("mpv"));
    mpv->AutoStartPlayback = true;
    mpv->AutoLoadSubtitle = true;
    mpv->KeepAspect = true;
    mpv->LogLevel = llStatus;
    mpv->SetRendererMode(rmOpenGL);
    for (const QString &option : context.PlayerOptions)
        mpv->AddOption(option);

    SetUpControls();

    BindOpening();
    BindTransport();
    BindWindow();
    BindPlaylist();
    BindTracks();
    BindTools();
    BindNetwork();
    BindResume();
    BindChapters();
    BindVideoOutput();
    BindSeekPreview();
    BindAdjustments();
    BindAccessibility();

    FormCreate();
}

TMainWindow::~TMainWindow()
{
    // Work still running (a window destroyed without a close) stops before its parts go.
    CancelBusy();
}

void TMainWindow::SetDialogs(const TDialogs &dialogs)
{
    FDialogs = dialogs;
    BindConfigDialog();
    BindNetworkDialogs();
}

void TMainWindow::ShowPlain(QWidget *dialog)
{
    if (!dialog)
        return;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TMainWindow::SetUpControls()
{
    SetFontHeight(this, 12);
    setWindowIcon(QIcon(QStringLiteral(":/corvena-player.png")));
    resize(kDesignedClientSize.width(), kDesignedClientSize.height() + ui->menuBar->sizeHint().height());
    move(kDesignedPosition);

    // Menus: separators, the hidden one, and the three context menus.
    for (QAction *separator : {ui->separatorPlaylistSave, ui->separatorFileAddresses, ui->separatorSubtitlesTracks, ui->separatorFileExit, ui->separatorPlaylistClear, ui->separatorPlaylistFind, ui->separatorPlaylistSort, ui->separatorVideoMenuPlay,
                               ui->separatorVideoMenuFullscreen, ui->separatorVideoScreenshot})
        separator->setSeparator(true);
    ui->separatorSubtitlesTracks->setVisible(false);

    SpeedMenu = new QMenu(this);
    SpeedMenu->setObjectName(QStringLiteral("speedMenu"));
    const std::pair<QAction *, int> speeds[] = {
        {ui->actionSpeed025, 25},  {ui->actionSpeed050, 50},  {ui->actionSpeed075, 75},  {ui->actionSpeed100, 100}, {ui->actionSpeed125, 125},
        {ui->actionSpeed150, 150}, {ui->actionSpeed200, 200}, {ui->actionSpeed300, 300}, {ui->actionSpeed400, 400},
    };
    for (const auto &[action, percent] : speeds) {
        action->setData(percent); // the item's tag: speed in percent
        SpeedMenu->addAction(action);
    }

    PlaylistMenu = new QMenu(this);
    PlaylistMenu->setObjectName(QStringLiteral("playlistMenu"));
    PlaylistMenu->addActions({ui->actionPlaylistSave, ui->actionPlaylistLoad, ui->separatorPlaylistSave,
                              ui->actionPlaylistAddFiles, ui->actionPlaylistAddFolder, ui->actionPlaylistRemove,
                              ui->actionPlaylistRemoveMissing, ui->separatorPlaylistFind, ui->actionPlaylistFind,
                              ui->actionPlaylistShuffle, ui->separatorPlaylistSort, ui->actionPlaylistSortName,
                              ui->actionPlaylistSortLength, ui->actionPlaylistSortDate, ui->separatorPlaylistClear,
                              ui->actionPlaylistClear});

    VideoMenu = new QMenu(this);
    VideoMenu->setObjectName(QStringLiteral("videoMenu"));
    VideoMenu->addActions({ui->actionVideoMenuScreenshot, ui->separatorVideoMenuPlay, ui->actionVideoMenuPlay, ui->actionVideoMenuPause, ui->separatorVideoMenuFullscreen, ui->actionVideoMenuFullscreen});

    // Video area and playlist grid share a splitter; the splitter hides and shows the
    // handle between them together with the grid.
    ui->videoArea->insertWidget(0, mpv.get());
    FVideoCard = new TVideoCard(mpv.get());
    ui->videoArea->setStretchFactor(0, 1);
    ui->videoArea->setStretchFactor(1, 0);
    ui->videoArea->handle(1)->setObjectName(QStringLiteral("playlistSplitterHandle"));
    mpv->PopupMenu = VideoMenu;

    // The playlist panel takes the grid's place beside the video: the find box (shown
    // while finding) over the grid.
    FPlaylistPanel = new QWidget;
    FPlaylistPanel->setObjectName(QStringLiteral("playlistPanel"));
    FPlaylistFind = new QLineEdit(FPlaylistPanel);
    FPlaylistFind->setObjectName(QStringLiteral("playlistFind"));
    FPlaylistFind->setPlaceholderText(QStringLiteral("Find in playlist"));
    FPlaylistFind->setClearButtonEnabled(true);
    FPlaylistFind->hide();
    ui->videoArea->replaceWidget(1, FPlaylistPanel);
    auto *panelColumn = new QVBoxLayout(FPlaylistPanel);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(0);
    panelColumn->addWidget(FPlaylistFind);
    panelColumn->addWidget(ui->playlistGrid);
    ui->playlistGrid->show(); // inside the panel, which shows and hides for it

    ui->playlistGrid->setStyleSheet(QStringLiteral("QTableView::item { border-bottom: 1px solid palette(midlight); }"));
    FPlaylistPanel->resize(kGridWidth, FPlaylistPanel->height());
    ui->videoArea->setSizes({kDesignedClientSize.width() - kGridWidth - ui->videoArea->handleWidth(), kGridWidth});
    FPlaylistPanel->hide();
    connect(ui->playlistGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PlaylistMenu->popup(ui->playlistGrid->viewport()->mapToGlobal(pos)); });

    // Control panel. Seek bar: white track, fill in the colour of a button shadow.
    FillPanel(ui->seekBar, Qt::white);
    FillPanel(ui->seekBarFill, palette().color(QPalette::Dark));
    for (QLabel *label : {ui->elapsedTimeLabel, ui->totalTimeLabel}) {
        SetFontHeight(label, 15);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(pal);
        // The time labels size themselves to their text, whatever the font's width.
        label->adjustSize();
    }

    const std::pair<QToolButton *, TGlyph> glyphs[] = {
        {ui->playButton, {"media-playback-start", QStyle::SP_MediaPlay}},
        {ui->pauseButton, {"media-playback-pause", QStyle::SP_MediaPause}},
        {ui->stopButton, {"media-playback-stop", QStyle::SP_MediaStop}},
        {ui->rewindButton, {"media-seek-backward", QStyle::SP_MediaSeekBackward}},
        {ui->forwardButton, {"media-seek-forward", QStyle::SP_MediaSeekForward}},
        {ui->previousButton, {"media-skip-backward", QStyle::SP_MediaSkipBackward}},
        {ui->nextButton, {"media-skip-forward", QStyle::SP_MediaSkipForward}},
        {ui->playlistButton, {"view-media-playlist", QStyle::SP_FileDialogDetailedView}},
        {ui->fullscreenButton, {"view-fullscreen", QStyle::SP_TitleBarMaxButton}},
    };
    for (const auto &[button, glyph] : glyphs)
        button->setIcon(GlyphIcon(style(), glyph));
    // Drawn here: themes draw a muted speaker greyed out, as if the button were
    // disabled, and have no picture that reads as playback speed.
    ui->unmuteButton->setIcon(QPixmap::fromImage(SpeakerImage(true)));
    ui->muteButton->setIcon(QPixmap::fromImage(SpeakerImage(false)));
    ui->speedButton->setIcon(QPixmap::fromImage(SpeedImage()));
    // The rewind glyph is designed wider than the others.
    ui->rewindButton->setIconSize(QSize(32, 24));

    for (int mode = 0; mode < LoopModeCount; ++mode)
        LoopImages[mode] = QPixmap::fromImage(LoopImage(mode));

    // Volume slider: the fill lies over the background and is clipped by its width.
    ui->volumeBar->setPixmap(QPixmap::fromImage(VolumeSliderImage(false)));
    ui->volumeBarFill->setPixmap(QPixmap::fromImage(VolumeSliderImage(true)));
    for (QLabel *image : {ui->volumeBar, ui->volumeBarFill})
        image->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    ui->pauseButton->hide();
    ui->unmuteButton->hide();

    connect(ui->actionHelpAbout, &QAction::triggered, this, [this] { HelpAboutClick(); });
    connect(ui->actionOptionsConfigure, &QAction::triggered, this, [this] { OptionsConfigureClick(); });
}

void TMainWindow::FormCreate()
{
    if (!mpv->LoadEngine())
        FPrompts.ShowMessage(this, QFileInfo(mpv->LibraryPath()).fileName() + QStringLiteral(" is missing"),
                             TMessageKind::Error);
    FFilters = 0;
    FFullscreen = false;
    FLoopMode = 0;
    ShowLoopMode();
    FPlaying = false;
    FLastScreenshot.clear();
    FFitSize = false;
    FVolume = 70;
    FScalePercent = ScalePercentForDpi(FLogicalDpi > 0 ? FLogicalDpi : platform::GetScreenMetrics().LogicalDpi);
    FSavedCursorPos = QPoint(-1, -1);
    FCursorParked = false;
    // Embedding where the window system can host libmpv's window, else OpenGL; chosen
    // by the command line or the platform before the player is first initialised.
    mpv->SetRendererMode(FRendererMode);
    FShown = false;
}

void TMainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TMainWindow::FormShow()
{
    // Restoring or re-showing the window must not read settings or scale again.
    if (FShown)
        return;
    FShown = true;
    LoadSettings();
    LoadState();
    ShowVideoCard();
    OpenItems(FArguments);
    // MovieDlg and the main window keep their designed size.
    QWidget *const order[] = {FDialogs.TubeDlg, FDialogs.WebDlg, FDialogs.InfoDlg, FDialogs.AboutDlg,
                              FDialogs.ConfigDlg};
    for (QWidget *dialog : order)
        ScaleBy(dialog, FScalePercent, 100);
}

void TMainWindow::closeEvent(QCloseEvent *event)
{
    FormClose();
    // Closing destroys the window's native windows; libmpv's video output lives in
    // one of them and must be gone first, or it draws into (and unmaps) windows
    // that no longer exist.
    mpv->Uninitialize();
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit Closed();
}

void TMainWindow::FormClose()
{
    // Long work ends with the window: no half-made file stays, no tool runs on.
    CancelBusy();
    ResumeClose();
    SaveSettings();
}

void TMainWindow::HelpAboutClick()
{
    ShowPlain(FDialogs.AboutDlg);
}

void TMainWindow::OptionsConfigureClick()
{
    ShowPlain(FDialogs.ConfigDlg);
}
