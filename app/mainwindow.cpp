#include "app/mainwindow.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QShowEvent>
#include <QSplitterHandle>
#include <QStyle>

#include "app/appresources.h"
#include "app/scaling.h"
#include "dialogs/infodlg.h"
#include "dialogs/webdlg.h"
#include "dialogs/configdlg.h"
#include "dialogs/tubedlg.h"
#include "dialogs/moviedlg.h"
#include "dialogs/aboutdlg.h"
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

TForm1::TForm1(const TForm1Context &context, QWidget *parent)
    : QMainWindow(parent)
    , FRendererMode(context.RendererMode)
    , FOutputLearner(context.OutputLearner)
    , FPrompts(context.Prompts)
    , FArguments(context.Arguments)
    , FLogicalDpi(context.LogicalDpi)
    , ui(std::make_unique<Ui::TForm1>())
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
    BindAccessibility();

    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::SetDialogs(const TDialogs &dialogs)
{
    FDialogs = dialogs;
    BindConfigDialog();
    BindNetworkDialogs();
}

void TForm1::ShowPlain(QWidget *dialog)
{
    if (!dialog)
        return;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TForm1::SetUpControls()
{
    SetFontHeight(this, 12);
    setWindowIcon(QIcon(QStringLiteral(":/corvena-player.png")));
    resize(kDesignedClientSize.width(), kDesignedClientSize.height() + ui->MainMenu1->sizeHint().height());
    move(kDesignedPosition);

    // Menus: separators, the hidden one, and the three context menus.
    for (QAction *separator : {ui->Separator1, ui->Separator2, ui->Separator3, ui->Separator4, ui->Separator5,
                               ui->Separator6, ui->Separator7})
        separator->setSeparator(true);
    ui->Separator2->setVisible(false);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const std::pair<QAction *, int> speeds[] = {
        {ui->MenuSpeed, 25},  {ui->MenuItem16, 50},  {ui->MenuItem15, 75},  {ui->MenuItem9, 100}, {ui->MenuItem13, 125},
        {ui->MenuItem14, 150}, {ui->MenuItem10, 200}, {ui->MenuItem12, 300}, {ui->MenuItem11, 400},
    };
    for (const auto &[action, percent] : speeds) {
        action->setData(percent); // the item's tag: speed in percent
        PopupMenu1->addAction(action);
    }

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addActions({ui->MenuItem37, ui->MenuItem38, ui->Separator4, ui->MenuItem39});

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    PopupMenu3->addActions({ui->MenuItem42, ui->Separator5, ui->MenuItem43, ui->MenuItem41, ui->Separator6, ui->MenuItem40});

    // Video area and playlist grid share a splitter; its handle between them is Splitter1,
    // which the splitter hides and shows together with the grid.
    ui->VideoArea->insertWidget(0, mpv.get());
    ui->VideoArea->setStretchFactor(0, 1);
    ui->VideoArea->setStretchFactor(1, 0);
    ui->VideoArea->handle(1)->setObjectName(QStringLiteral("Splitter1"));
    mpv->PopupMenu = PopupMenu3;

    ui->SG->setStyleSheet(QStringLiteral("QTableView::item { border-bottom: 1px solid palette(midlight); }"));
    ui->SG->resize(kGridWidth, ui->SG->height());
    ui->VideoArea->setSizes({kDesignedClientSize.width() - kGridWidth - ui->VideoArea->handleWidth(), kGridWidth});
    ui->SG->hide();
    connect(ui->SG, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->popup(ui->SG->viewport()->mapToGlobal(pos)); });

    // Control panel. Seek bar: white track, fill in the colour of a button shadow.
    FillPanel(ui->Panel1, Qt::white);
    FillPanel(ui->Panel2, palette().color(QPalette::Dark));
    for (QLabel *label : {ui->CurTime, ui->TotalTime}) {
        SetFontHeight(label, 15);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(pal);
        // The time labels size themselves to their text, whatever the font's width.
        label->adjustSize();
    }

    const std::pair<QToolButton *, TGlyph> glyphs[] = {
        {ui->BtnPlay, {"media-playback-start", QStyle::SP_MediaPlay}},
        {ui->BtnPaused, {"media-playback-pause", QStyle::SP_MediaPause}},
        {ui->BtnStop, {"media-playback-stop", QStyle::SP_MediaStop}},
        {ui->BtnMinus10, {"media-seek-backward", QStyle::SP_MediaSeekBackward}},
        {ui->BtnPlus10, {"media-seek-forward", QStyle::SP_MediaSeekForward}},
        {ui->BtnNext, {"media-skip-forward", QStyle::SP_MediaSkipForward}},
        {ui->BtnPlaylist, {"view-media-playlist", QStyle::SP_FileDialogDetailedView}},
        {ui->BtnFullscreen, {"view-fullscreen", QStyle::SP_TitleBarMaxButton}},
    };
    for (const auto &[button, glyph] : glyphs)
        button->setIcon(GlyphIcon(style(), glyph));
    // Drawn here: themes draw a muted speaker greyed out, as if the button were
    // disabled, and have no picture that reads as playback speed.
    ui->BtnNoSound->setIcon(QPixmap::fromImage(SpeakerImage(true)));
    ui->BtnSound->setIcon(QPixmap::fromImage(SpeakerImage(false)));
    ui->BtnSpeed->setIcon(QPixmap::fromImage(SpeedImage()));
    // The rewind glyph is designed wider than the others.
    ui->BtnMinus10->setIconSize(QSize(32, 24));

    for (int mode = 0; mode < LoopModeCount; ++mode)
        ImageList1[mode] = QPixmap::fromImage(LoopImage(mode));

    // Volume slider: the fill lies over the background and is clipped by its width.
    ui->Image1->setPixmap(QPixmap::fromImage(VolumeSliderImage(false)));
    ui->Image2->setPixmap(QPixmap::fromImage(VolumeSliderImage(true)));
    for (QLabel *image : {ui->Image1, ui->Image2})
        image->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    ui->BtnPaused->hide();
    ui->BtnNoSound->hide();

    connect(ui->MenuItem19, &QAction::triggered, this, [this] { MenuItem19Click(); });
    connect(ui->MenuItem20, &QAction::triggered, this, [this] { MenuItem20Click(); });
}

void TForm1::FormCreate()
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

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TForm1::FormShow()
{
    // Restoring or re-showing the window must not read settings or scale again.
    if (FShown)
        return;
    FShown = true;
    LoadSettings();
    LoadState();
    if (!FArguments.isEmpty())
        PlayItem(FArguments.first());
    // MovieDlg and the main window keep their designed size.
    QWidget *const order[] = {FDialogs.TubeDlg, FDialogs.WebDlg, FDialogs.InfoDlg, FDialogs.AboutDlg,
                              FDialogs.ConfigDlg};
    for (QWidget *dialog : order)
        ScaleBy(dialog, FScalePercent, 100);
}

void TForm1::closeEvent(QCloseEvent *event)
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

void TForm1::FormClose()
{
    ResumeClose();
    SaveSettings();
}

void TForm1::MenuItem19Click()
{
    ShowPlain(FDialogs.AboutDlg);
}

void TForm1::MenuItem20Click()
{
    ShowPlain(FDialogs.ConfigDlg);
}
