#pragma once
// TForm1: the main window. It owns the player, the control panel, the playlist grid,
// the menus and the window's state fields. Its members are split by topic over the
// mainwindow_*.cpp files; each topic has its own section below.
#include <QMainWindow>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

#include "app/glyphs.h"

class QAction;
class QMenu;
class TMPVPlayer;
class TPlaylistModel;
class TPrompts;
class TConfigDlg;
class TInfoDlg;
class TWebDlg;
class TAboutDlg;
class TTubeDlg;
class TMovieDlg;
enum TMPVPlayerRenderMode : int;
namespace Ui {
class TForm1;
}

// Hint of BtnLoop, indexed by the loop mode.
inline constexpr const char *LoopHints[LoopModeCount] = {"Don't loop", "Loop song/clip", "Loop playlist"};

// What the main window is built from; tests point it at a fake libmpv.
struct TForm1Context {
    TPrompts &Prompts;
    QString LibraryPath;       // libmpv to load; empty: the platform's default name
    QStringList Arguments;     // command-line arguments without the program name
    QStringList PlayerOptions; // extra "name=value" options for the player
    double LogicalDpi = 0;     // screen pixels per inch; 0: the primary screen's
    TMPVPlayerRenderMode RendererMode{}; // video output; value-initialised: embedding
};

// The dialogs, created after the main window and handed to it; not owned.
struct TDialogs {
    QPointer<TConfigDlg> ConfigDlg;
    QPointer<TInfoDlg> InfoDlg;
    QPointer<TWebDlg> WebDlg;
    QPointer<TAboutDlg> AboutDlg;
    QPointer<TTubeDlg> TubeDlg;
    QPointer<TMovieDlg> MovieDlg;
};

// The main window's state fields with their values after FormCreate.
struct TForm1State {
    qint64 FDuration = 0;          // ms of the loaded item
    QPoint FNormalPos{0, 0};       // window position before fullscreen
    QPoint FNormalSize{0, 0};      // window size before fullscreen (width, height)
    quint32 FFilters = 0;          // bit set of the video filters switched on
    bool FOpening = false;         // from PlayItem until the next file-loaded event
    QString FCurrentFile;          // the item last passed to PlayItem, as given
    quint8 FVolume = 70;           // percent
    quint8 FMutedVolume = 0;       // volume when mute was pressed
    quint8 FMutedSliderWidth = 0;  // volume fill width when mute was pressed
    bool FFullscreen = false;
    quint8 FLoopMode = 0;          // 0 no loop, 1 the item, 2 the playlist
    bool FPlaying = false;
    QString FLastScreenshot;       // full path of the last screenshot written
    bool FFitSize = false;         // "Resize window": always MenuItem45's check mark
    bool FIsWeb = false;           // the current item begins with "http"
    TPlaylistModel *FPlaylist = nullptr; // playlist items in grid order; SG's model, owned by the window
    bool FShown = false;           // the first FormShow's work is done
    qint32 FScalePercent = 100;    // dialog scale applied at first show
    QPoint FSavedCursorPos{-1, -1};// pointer position before it was parked
    bool FCursorParked = false;
};

class TForm1 : public QMainWindow, protected TForm1State {
    Q_OBJECT
public:
    explicit TForm1(const TForm1Context &context, QWidget *parent = nullptr);
    ~TForm1() override;

    // Called once, after all dialogs exist and before the window is first shown.
    void SetDialogs(const TDialogs &dialogs);

signals:
    // The main window was closed: the program ends.
    void Closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // ---- Creation, first show, close, About, Configure (mainwindow.cpp)
private:
    void SetUpControls();
    void FormCreate();
    void FormShow();
    void FormClose();
    void MenuItem19Click();
    void MenuItem20Click();

    // ---- Opening media (mainwindow_open.cpp)
public:
    void PlayItem(const QString &item, const QString &resolvedLink = QString());

private:
    void BindOpening();
    void MenuItem2Click();
    void MenuItem4Click();
    void mpvFileLoaded();
    // Hands the player a link; a second line of it is the item's separate audio stream.
    void OpenLink(const QString &link);

    // ---- Transport and time (mainwindow_transport.cpp)
public:
    void UpdatePlayButtons();
    void ParkCursor();
    void RestoreCursor();

private:
    void BindTransport();
    void BtnPlayClick();
    void BtnStopClick();
    void BtnMinus10Click();
    void BtnPlus10Click();
    void BtnSpeedClick();
    void MenuSpeedClick(QAction *sender);
    void BtnSoundClick();
    void Image1MouseDown(int x);
    void Image1MouseMove(int x);
    void Image1MouseUp();
    void SetVolumeFromSlider(int x);
    // BtnSound while the volume is above 0, BtnNoSound at 0.
    void ShowSoundButtons();
    void Panel1MouseDown(int x);
    void mpvPlay();
    void mpvPause();
    void mpvStop();
    void mpvTimeChanged(qint32 position);
    void mpvClick();
    void MenuItem43Click();
    void MenuItem41Click();
    void MenuItem42Click();
    quint32 IdleMilliseconds();

    struct TTransportParts; // the idle clock; defined in mainwindow_transport.cpp
    std::shared_ptr<TTransportParts> FTransport;

    // ---- Window modes and input (mainwindow_window.cpp)
public:
    void FitWindowToVideo();
    void EnterFullscreen();
    void LeaveFullscreen();
    void ToggleFullscreen();
    // Wanted outer height -> the window's height below caption and menu bar.
    void SetClientAreaHeight(int height);
    bool IsStillImage();

private:
    void BindWindow();
    void BtnFullscreenClick();
    void mpvDblClick();
    void MenuItem40Click();
    void MenuItem45Click();
    void mpvMouseMove(int y);
    void FormResize();
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void PasteClipboard();
    // True for the first widget a key press of this window is delivered to.
    bool IsFirstKeyReceiver(QObject *receiver) const;

    QRect FNormalGeometry;        // client geometry before fullscreen
    bool FNormalMaximized = false; // the window was maximised before fullscreen

    // ---- Settings (mainwindow_settings.cpp)
public:
    void LoadSettings();
    void SaveSettings();
    // config.ini read at the first showing and written at close; empty: none at all.
    void SetConfigFile(const QString &path) { FConfigFile = path; }

private:
    void BindSettings();
    // Hands the settings dialog what it needs of this window (the dialogs exist from now on).
    void BindConfigDialog();
    QString FConfigFile;

    // ---- Playlist (mainwindow_playlist.cpp)
public:
    // Adds item (a folder: its entries) unless present and selects its row.
    void AddToPlaylist(const QString &item, bool showGrid);
    // BtnLoop's image and hint for FLoopMode.
    void ShowLoopMode();

private:
    void BindPlaylist();
    void AddFolderToPlaylist(const QString &folder);
    // Several texts at once, each as AddToPlaylist(text, true) would add it, with one
    // update of the grid for the whole batch.
    void AddTextsToPlaylist(const QStringList &texts);
    void AddItemsToGrid(const QStringList &items);
    void SelectPlaylistRow(int index);
    void FormDropFiles(const QStringList &names, const QPoint &globalPos);
    void SGMouseDown(Qt::MouseButton button, int x, int y);
    void SGResize();
    void BtnNextClick();
    void BtnLoopClick();
    void BtnPlaylistClick();
    void MenuItem37Click(); // Save Playlist
    void MenuItem38Click(); // Load Playlist
    void MenuItem39Click(); // Clear Playlist
    void mpvEndFile(qint32 reason);

    // ---- Tracks and subtitles (mainwindow_tracks.cpp)
public:
    // Sends the settings dialog's subtitle font, size and colour to the player.
    void ApplySubtitleStyle();
    // Appends the item for track trackIndex to the "Audio" or "Subtitles" menu.
    void AddTrackItem(QMenu *menu, int trackIndex);

private:
    void BindTracks();
    void TrackItemClick(QAction *sender);
    void MenuItem7Click();

    // ---- Media tools (mainwindow_tools.cpp)
private:
    void BindTools();
    void MenuItem46Click(); // Movie Info

    // ---- Network sources (mainwindow_network.cpp)
public:
    // Runs yt-dlp for a page address: the text it printed, or empty.
    QString GetYtDlpLink(const QString &pageAddress);
    // Where yt-dlp is looked for: this folder first, then these folders (empty: PATH).
    // The program folder and PATH unless a test points elsewhere.
    void SetYtDlpPlace(const QString &folder, const QStringList &searchPaths, int timeoutMs = 120'000);

private:
    void BindNetwork();
    // Hooks the URL and Youtube dialogs' OK buttons to this window (once).
    void BindNetworkDialogs();
    void MenuItem8Click();
    void MenuItem44Click();
    // GetYtDlpLink that tells "could not start" (false, already reported) from an answer.
    bool RunYtDlpFor(const QString &pageAddress, QString &answer);

    QString FYtDlpFolder;
    QStringList FYtDlpSearchPaths;
    int FYtDlpTimeoutMs = 120'000;

    // ---- Video output (mainwindow_video.cpp)
private:
    void BindVideoOutput();
    // The OpenGL output could not start: the item plays on without a picture.
    void mpvRenderFailed();
    const TMPVPlayerRenderMode FRendererMode;

    // ---- Parts shared by every topic
private:
    // Shows a modeless dialog, or brings it to the front when it is already open.
    static void ShowPlain(QWidget *dialog);

    TPrompts &FPrompts;
    const QStringList FArguments;
    const double FLogicalDpi;
    std::unique_ptr<Ui::TForm1> ui;
    QMenu *PopupMenu1 = nullptr;        // speed menu
    QMenu *PopupMenu2 = nullptr;        // grid menu
    QMenu *PopupMenu3 = nullptr;        // video area menu
    std::array<QPixmap, LoopModeCount> ImageList1; // BtnLoop's images by loop mode
    TDialogs FDialogs;
    // Declared last so the player, whose events call into this window, goes first.
    std::unique_ptr<TMPVPlayer> mpv;

    // ---- Read-only access for tests and dialogs
public:
    const TForm1State &State() const { return *this; }
    TMPVPlayer *Player() const { return mpv.get(); }
    const TDialogs &Dialogs() const { return FDialogs; }
    const QPixmap &LoopImageOf(int mode) const { return ImageList1.at(mode); }
};
