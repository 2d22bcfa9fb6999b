#pragma once
// TMainWindow: the main window. It owns the player, the control panel, the playlist grid,
// the menus and the window's state fields. Its members are split by topic over the
// mainwindow_*.cpp files; each topic has its own section below.
#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "app/busywork.h"
#include "common/adjustments.h"
#include "widgets/glyphs.h"
#include "store/statefile.h"
#include "player/mpvchapters.h"
#include "player/outputmemory.h"
#include "player/tracklist.h"
#include "playlist/playlistorder.h"
#include "tools/savedialog.h"

class QAction;
class QActionGroup;
class TChapterMarks;
class TFileAvailability;
class TSliderAccess;
class TYtDlpRunner;
class TFileCopyJob;
class TGoToTimeDlg;
class TEqualizerDlg;
class TKeysDlg;
class TSheetMaker;
class QProgressDialog;
namespace platform {
class TDesktopSession;
}
class QMenu;
class TMPVPlayer;
class TPlaylistModel;
class TPlaylistFilter;
class TVideoCard;
class TDetachedWork;
class QLineEdit;
class TPrompts;
class TSeekPreviewer;
class TSeekPreviewPopup;
struct TFileDialogRequest;
class TConfigDlg;
class TInfoDlg;
class TWebDlg;
class TAboutDlg;
class TTubeDlg;
class TMovieDlg;
struct TFileDialogRequest;
enum TMPVPlayerRenderMode : int;
namespace Ui {
class TMainWindow;
}

// Hint of loopButton, indexed by the loop mode.
inline constexpr const char *LoopHints[LoopModeCount] = {"Don't loop", "Loop song/clip", "Loop playlist"};

// What the main window is built from; tests point it at a fake libmpv.
struct TMainWindowContext {
    TPrompts &Prompts;
    QString LibraryPath;       // libmpv to load; empty: the platform's default name
    QStringList Arguments;     // command-line arguments without the program name
    QStringList PlayerOptions; // extra "name=value" options for the player
    double LogicalDpi = 0;     // screen pixels per inch; 0: the primary screen's
    TMPVPlayerRenderMode RendererMode{}; // video output; value-initialised: embedding
    TOutputLearner OutputLearner{};      // keeps the outputs that worked; default: keeps nothing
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
struct TMainWindowState {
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
    bool FShuffle = false;         // Next and the automatic advance go by FShuffleOrder
    bool FPlaying = false;
    QString FLastScreenshot;       // full path of the last screenshot written
    bool FFitSize = false;         // "Resize window": always actionVideoResizeWindow's check mark
    bool FIsAddress = false;       // the current item is an address, not a local file
    TPlaylistModel *FPlaylist = nullptr; // playlist items in grid order; playlistGrid's model, owned by the window
    bool FShown = false;           // the first FormShow's work is done
    qint32 FScalePercent = 100;    // dialog scale applied at first show
    QPoint FSavedCursorPos{-1, -1};// pointer position before it was parked
    bool FCursorParked = false;
};

class TMainWindow : public QMainWindow, protected TMainWindowState {
    Q_OBJECT
public:
    explicit TMainWindow(const TMainWindowContext &context, QWidget *parent = nullptr);
    ~TMainWindow() override;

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
    void HelpAboutClick();
    void OptionsConfigureClick();

    // ---- Opening media (mainwindow_open.cpp)
public:
    void PlayItem(const QString &item, const QString &resolvedLink = QString());
    // Several items at once (the command line, a drop, the Open dialog): the first plays,
    // all join the playlist in the order given. Subtitle files alone join the playing item.
    void OpenItems(const QStringList &items);

private:
    void BindOpening();
    void FileOpenClick();
    void FileOpenFolderClick();
    void FileExitClick();
    void mpvFileLoaded();
    // The row, the caption and FCurrentFile follow the playlist item libmpv plays
    // (a folder given to it plays its first file).
    void FollowPlayedFile();
    // An item could not be played (libmpv could not open it, or nothing of it came
    // out): says why and shows the stopped state.
    void ShowItemFailure(const QString &message);
    // The video area's card for what is loaded now (the hint, a song's tags, or none).
    void ShowVideoCard();
    QString FFailureShown; // that message, until an item loads
    // Hands the player a link; a second line of it is the item's separate audio stream.
    void OpenLink(const QString &link, qint32 startMs);
    // The open-file dialog, started in the playing item's folder or the last folder used.
    QString AskOpenFileWhereTheUserIs(TFileDialogRequest request);
    // Media files (several at once) and a folder, asked for the same way; empty when cancelled.
    QStringList AskMediaFilesWhereTheUserIs();
    QString AskFolderWhereTheUserIs();

    QString FLastFolder; // folder of the last file chosen in an open-file dialog

    // ---- Transport and time (mainwindow_transport.cpp)
public:
    void UpdatePlayButtons();
    void ParkCursor();
    void RestoreCursor();

private:
    void BindTransport();
    void PlayButtonClick();
    void StopButtonClick();
    void RewindButtonClick();
    void ForwardButtonClick();
    void SpeedButtonClick();
    void SpeedItemClick(QAction *sender);
    // Speed keys: one step of the speed menu up (1) or down (-1), or back to 1x (0).
    void StepSpeed(int direction);
    void SetSpeed(int percent);
    // Go to time: the dialog, and the exact seek it asks for.
    void VideoGoToTimeClick();
    void ToggleMuteClick();
    void VolumeBarMouseDown(int x);
    void VolumeBarMouseMove(int x);
    void VolumeBarMouseUp();
    void SetVolumeFromSlider(int x);
    // muteButton while the volume is above 0, unmuteButton at 0.
    void ShowSoundButtons();
    void SeekBarMouseDown(int x);
    void mpvPlay();
    void mpvPause();
    void mpvStop();
    void mpvTimeChanged(qint32 position);
    void mpvClick();
    void VideoMenuPlayClick();
    void VideoMenuPauseClick();
    void VideoMenuScreenshotClick();
    quint32 IdleMilliseconds();
    // A click on the video waits for the double-click interval before it acts.
    void VideoClicked();
    void VideoDoubleClicked();
    void SeekBarMouseMove(int x);
    void SeekBarMouseUp(int x);
    // Position label and seek-bar fill for a position.
    void ShowPosition(qint32 position);
    // Volume keys: the volume changed by delta percent, as the slider would set it.
    void StepVolume(int delta);
    // Sets the volume everywhere it shows: libmpv, the slider's fill and the sound buttons.
    void ApplyVolume(quint8 volume);
    // Left/Right keys: a jump relative to the position, never before the start.
    void JumpBy(qint32 deltaMs);
    // Check mark of the speed menu and the speed button's hint for FSpeedPercent.
    void ShowSpeed();

    struct TTransportParts; // idle clock, click sorter, scrubbing; defined in mainwindow_transport.cpp
    std::shared_ptr<TTransportParts> FTransport;
    quint16 FSpeedPercent = 100; // chosen in the speed menu; sent with every item
    TGoToTimeDlg *FGoToTime = nullptr; // made at its first use; owned by the window

    // ---- Window modes and input (mainwindow_window.cpp)
public:
    void FitWindowToVideo();
    void EnterFullscreen();
    void LeaveFullscreen();
    void ToggleFullscreen();
    // Wanted outer height -> the window's height below caption and menu bar.
    TPictureKind PictureKind();
    bool IsPlayingItem(const QString &item);

private:
    void BindWindow();
    void FullscreenButtonClick();
    void mpvDblClick();
    void VideoMenuFullscreenClick();
    void VideoResizeWindowClick();
    void OptionsAlwaysOnTopClick();
    void mpvMouseMove(int y);
    void FormResize();
    void FormKeyDown(int virtualKey, Qt::KeyboardModifiers modifiers);
    void PasteClipboard();
    // True for the first widget a key press of this window is delivered to.
    bool IsFirstKeyReceiver(QObject *receiver) const;

    QRect FNormalGeometry;        // client geometry before fullscreen
    bool FNormalMaximized = false; // the window was maximised before fullscreen

    // ---- Settings (mainwindow_settings.cpp)
public:
    void LoadSettings();
    // Writes config.ini; a failure is shown in a message.
    void SaveSettings();
    // Writes config.ini; returns what went wrong, empty when nothing did.
    QString StoreSettings();
    // config.ini read at the first showing and written at close; empty: none at all.
    // readFrom, when given, is read for as long as path does not exist yet.
    void SetConfigFile(const QString &path, const QString &readFrom = QString())
    {
        FConfigFile = path;
        FConfigSeedFile = readFrom;
    }

private:
    // Hands the settings dialog what it needs of this window (the dialogs exist from now on).
    void BindConfigDialog();
    // The file whose contents are read: FConfigFile once it exists, else the seed.
    QString ConfigSourceFile() const;
    QString FConfigFile;
    QString FConfigSeedFile;

    // ---- Playlist (mainwindow_playlist.cpp)
public:
    // Adds item (a folder: its entries) unless present and selects its row.
    void AddToPlaylist(const QString &item, bool showGrid);
    // loopButton's image and hint for FLoopMode.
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
    // Files, folders and playlist files taken into the list before position dest (-1: at the end).
    void InsertIntoPlaylist(const QStringList &names, int dest);
    void PlaylistGridMouseDown(Qt::MouseButton button, int x, int y);
    void PlaylistGridMouseMove(int x, int y);
    void PlaylistGridMouseUp(Qt::MouseButton button, int x, int y);
    void PlaylistGridResize();
    void NextButtonClick();
    void PreviousButtonClick();
    void LoopButtonClick();
    void PlaylistButtonClick();
    void PlaylistSaveClick(); // Save Playlist
    void PlaylistLoadClick(); // Load Playlist
    void PlaylistClearClick(); // Clear Playlist
    void PlaylistAddFilesClick();
    void PlaylistAddFolderClick();
    void PlaylistRemoveClick(); // the selected rows; also the Delete key in the grid
    void PlaylistRemoveMissingClick();
    void PlaylistShuffleClick();
    void PlaylistSortClick(TPlaylistSort by);
    // Sorts the list as it is now by the keys found for items (times by item).
    void SortPlaylistBy(const QList<qint64> &keys);
    void PlaylistFindClick(); // shows the find box (Ctrl+F)
    void ClosePlaylistFind();
    void ShowPlaylist(bool visible);
    // The list position of the grid row at y (viewport coordinates), -1 for none.
    int PlaylistItemAt(int y) const;
    // The list positions of the grid's selected rows.
    QList<int> SelectedPlaylistItems() const;
    // The items of a playlist file of any format, resolved against its folder, and the
    // lengths it gives by item; nullopt (the user told why) when it cannot be read.
    std::optional<QStringList> ReadListFile(const QString &path, QHash<QString, qint64> &lengths);
    // items with each local playlist file among them replaced by its entries.
    QStringList ExpandListFiles(const QStringList &items, QHash<QString, qint64> &lengths);
    // Lengths a playlist file gave, shown for its items until they load.
    void ShowListedLengths(const QHash<QString, qint64> &lengths);
    void mpvEndFile(qint32 reason);
    struct TGridPress {
        int Row;
        QPoint At;
    };
    std::optional<TGridPress> FGridPress; // a press on an item row not yet let go or dragged
    QWidget *FPlaylistPanel = nullptr;    // the find box over the grid, beside the video; owned by the splitter
    QLineEdit *FPlaylistFind = nullptr;   // owned by the panel
    TPlaylistFilter *FPlaylistView = nullptr; // the grid's rows: the list, filtered while finding; owned by the window
    TDetachedWork *FPlaylistLook = nullptr;   // looks at the listed files (dates, missing ones); owned by the window
    TShuffleOrder FShuffleOrder;
    TVideoCard *FVideoCard = nullptr; // the hint or a song's tags where no picture is; owned by the video panel
    // Items that failed since the last one that played: a round of them ends the chain.
    int FFailedInRow = 0;

    // ---- Tracks and subtitles (mainwindow_tracks.cpp)
public:
    // Sends the settings dialog's subtitle font, size and colour to the player.
    void ApplySubtitleStyle();

private:
    // Appends the item for track trackIndex to the "Audio" or "Subtitles" menu.
    void AddTrackItem(QMenu *menu, int trackIndex);
    void BindTracks();
    void TrackItemClick(QAction *sender);
    void SubtitlesLoadFileClick();
    // Adds subtitle files to the playing item; a file libmpv refuses is reported.
    void AddSubtitleFiles(const QStringList &files);
    // The subtitle files beside a local item that libmpv's own search passes over.
    void AddSubtitlesBesideTheItem();
    void SubtitlesNoneClick();
    void ConnectTrackItem(QAction *item);
    // Builds or updates both track menus from the player's track list, check marks
    // on the tracks libmpv plays.
    void ShowTrackMenus();
    void mpvTracksChanged();

    QAction *FSubtitleNone = nullptr; // "None" of the Subtitles menu, after its separator

    // ---- Media tools (mainwindow_tools.cpp)
private:
    void BindTools();
    void VideoThumbnailsClick(); // Movie thumbnails
    void InfoMovieClick(); // Movie Info
    void VideoScreenshotClick(); // Screenshot
    void VideoLocateScreenshotClick(); // Locate screenshot
    void InfoVideoClick(); // Video Info
    void FileSaveAsClick();  // Save as
    // A filter item of the Video menu, owning one bit of FFilters.
    void FilterItemClick(QAction *sender, int bit);
    // A libmpv option sent now and kept for an instance created later (zoom).
    void SendLastingOption(const QString &text);

    // The running work's progress dialog (Save as, thumbnails); its Cancel cancels the work.
    void ShowWorkProgress(const QString &text, int steps, Qt::WindowModality modality);
    void CloseWorkProgress();

    TSaveDialog ScreenshotSaveDialog = PngSaveDialog(); // screenshots and thumbnail sheets
    TSaveDialog CopySaveDialog;                   // Save as
    std::unique_ptr<TFileCopyJob> FCopy;          // Save as, made at its first use
    // The last sheet made or being made; kept until the next, as its reports come from inside it.
    std::unique_ptr<TSheetMaker> FSheet;
    QPointer<QProgressDialog> FWorkProgress;

    // ---- Desktop integration (mainwindow_desktop.cpp)
public:
    // Media keys, panel widgets and the screensaver through the desktop session; the
    // program turns it on, in-process tests leave it off.
    void EnableDesktopIntegration();
    // An address MPRIS OpenUri sent: opened as handed-over items are when it is a local
    // file or a network address, else left out with a word in the status line.
    void OpenSentAddress(const QString &uri);

private:
    void SampleDesktopState();
    // Items another start handed over (or an MPRIS OpenUri allowed): the window comes to the front
    // and opens them as the command line would.
    void OpenHandedItems(const QStringList &items);
    QPointer<platform::TDesktopSession> FDesktop;
    QElapsedTimer FDesktopClock;

    // ---- Network sources (mainwindow_network.cpp)
public:
    // Where yt-dlp is looked for: this folder first, then these folders (empty: PATH).
    // The program folder and PATH unless a test points elsewhere.
    void SetYtDlpPlace(const QString &folder, const QStringList &searchPaths, int timeoutMs = 120'000);

private:
    void BindNetwork();
    // Hooks the URL and Youtube dialogs' OK buttons to this window (once).
    void BindNetworkDialogs();
    void FileOpenUrlClick();
    void FileOpenYoutubeClick();
    // Has yt-dlp turn a video-site page into its streams and plays them; the window
    // stays live meanwhile. done(true) once the item is opened, done(false) when it is
    // not (the user has been told why, in a message over messageParent); never when
    // the run is cancelled.
    void ResolveAndPlay(const QString &page, QWidget *messageParent, std::function<void(bool opened)> done = {});

    QString FYtDlpFolder;
    QStringList FYtDlpSearchPaths;
    int FYtDlpTimeoutMs = 120'000;
    std::unique_ptr<TYtDlpRunner> FYtDlp;

    // ---- Resume and recent items (mainwindow_resume.cpp)
public:
    // Resume positions and recent items as they stand (the state file's contents).
    const TPlayerState &PlayerState() const { return FPlayerState; }
    // The display is gone: keeps what a close keeps (the position, the state file,
    // config.ini) without asking libmpv or showing anything, since libmpv's video output
    // may be the thread that stopped. Returns one text per file not saved.
    QStringList SaveAtDisplayLoss();

private:
    void BindResume();
    // First show, after the settings: reads the state file beside config.ini.
    void LoadState();
    // Lays this copy's unsaved changes over the state file (another copy may have
    // written it meanwhile); a failure is told in the status bar and the changes are
    // kept for the next try.
    void WriteState();
    // Writes the state file without a word to the user; returns what went wrong,
    // empty when nothing did.
    QString StoreState();
    // Makes a change now and keeps it until it is saved.
    void ChangeState(TStateChange::TKind kind, const QString &item, qint32 positionMs = 0,
                     const TItemMemory &memory = {});
    // PlayItem, once the item is certain to be handed to the player: keeps the leaving
    // item's position, enters item in the recent list and forgets the old chapters.
    // Returns where item resumes (0: from the start).
    qint32 PrepareOpen(const QString &item);
    // Keeps or forgets the loaded item's position by the resume rules.
    void RememberResumePoint(qint32 positionMs);
    void ResumeFileLoaded();
    void ResumeTimeChanged(qint32 positionMs);
    // Close: the position of the item on screen, then the file.
    void ResumeClose();
    void RebuildRecentMenu();
    void LookAtRecentFiles();
    void ShowRecentAvailability();
    TFileAvailability *FRecentAvailability = nullptr; // owned by the window
    void FileRecentClearClick();
    // Drops every resume point, also in the file.
    void ForgetResumePoints();

    TPlayerState FPlayerState;
    QVector<TStateChange> FStateChanges; // made since the last save
    QString FStateFile;            // empty: nothing is written (no config.ini either)
    QString FResumeItem;           // the loaded item whose position is kept; empty: none
    qint64 FResumeDurationMs = 0;
    bool FResumeStill = false;
    qint32 FResumeStartMs = 0;     // the position the item being opened resumes at
    QString FRecentPending;        // the item being opened, as opened: joins Recent once it loads
    QElapsedTimer FResumeClock;    // time since the position was last kept
    std::optional<qint32> FResumeSeenMs; // the loaded item's position as last reported

    // ---- Chapters (mainwindow_chapters.cpp)
private:
    void BindChapters();
    void ChaptersFileLoaded();
    void ChaptersTimeChanged(qint32 positionMs);
    void ClearChapters();
    void ShowChapters();
    void GoToChapter(int index);
    void NextChapterKey();
    void PreviousChapterKey();

    TMPVPlayerChapterList FChapters;
    int FCurrentChapter = -1;
    QActionGroup *FChapterGroup = nullptr;
    TChapterMarks *ChapterMarks = nullptr;
    // ---- Seek-bar preview (mainwindow_preview.cpp)
public:
    const TSeekPreviewer &SeekPreviewer() const;

private:
    void BindSeekPreview();
    void SeekBarHover(int x);
    void SeekBarLeave();
    // The old item's pictures are no longer wanted; the hidden instance goes.
    void SeekPreviewItemChanged();
    void SeekPreviewFileLoaded();

    struct TSeekPreviewParts; // the hidden instance and the bar's hover hook; defined in mainwindow_preview.cpp
    // Goes with the window's fields, before its widgets are hidden and deleted.
    std::shared_ptr<TSeekPreviewParts> FSeekPreview;
    TSeekPreviewPopup *SeekPreview = nullptr; // owned by the window

    // ---- Video output (mainwindow_video.cpp)
private:
    void BindVideoOutput();
    // The OpenGL output could not start: the item plays on without a picture.
    void mpvRenderFailed();
    // libmpv configured its video or audio output: which ones it uses is remembered.
    void mpvOutputsChanged();
    const TMPVPlayerRenderMode FRendererMode;
    TOutputLearner FOutputLearner;

    // ---- Accessibility and keyboard access (mainwindow_accessibility.cpp)
private:
    // Names and descriptions, the accessible sliders, Tab order and focus ring, keys of
    // focused buttons and of the grid, announced status messages.
    void BindAccessibility();
    // The seek bar's value for a position (the duration is FDuration).
    void ShowSeekValue(qint32 positionMs);
    // The volume slider's value for FVolume.
    void ShowVolumeValue();
    // The loaded item's length for its playlist row and the seek bar's range.
    void AccessibilityFileLoaded();
    TSliderAccess *FSeekAccess = nullptr;
    TSliderAccess *FVolumeAccess = nullptr;

    // ---- Playback adjustments (mainwindow_adjust.cpp): delays, A-B loop, aspect,
    // rotation, equalizer, decoding, audio device, the key list
private:
    void BindAdjustments();
    // One step of a delay (deltaMs), or back to none (0).
    void StepSubtitleDelay(qint32 deltaMs);
    void StepAudioDelay(qint32 deltaMs);
    void SetAspect(int index);
    void SetRotation(int degrees);
    void VideoEqualizerClick();
    void SetEqualizer(int control, int value);
    void VideoABLoopClick();
    // The loop's marks on the seek bar, the loop button's hint and the menu item's caption.
    void ShowABLoop();
    // The one way the A-B loop goes (a pause, a stop, a frame step, another item): in
    // the window and in libmpv.
    void ClearABLoop();
    void OptionsHardwareDecodingClick();
    // The Output device menu, from libmpv's list as it is now.
    void ShowAudioDevices();
    void SetAudioDevice(const QString &name);
    // At first load: a remembered device that has gone gives way to the default.
    void CheckAudioDevice();
    void HelpKeysClick();
    // A new item: its remembered delays, aspect and rotation, or none; no equalizer, no loop.
    void StartItemAdjustments(const std::optional<TItemMemory> &memory);
    // The item loaded: its remembered tracks, where they still fit.
    void AdjustmentsFileLoaded();
    // What is kept with the item's resume point: tracks, delays, aspect and rotation.
    TItemMemory CurrentItemMemory() const;
    // A change told in the status bar and over the picture (the status bar is hidden in fullscreen).
    void SayAdjustment(const QString &text);
    // Menu captions and check marks for FAdjust.
    void ShowAdjustments();
    // A mouse wheel turn (in eighths of a degree, positive away from the user) over the
    // video or the seek bar seeks; over the volume bar it changes the volume.
    void WheelSeek(int angleDelta);
    void WheelVolume(int angleDelta);

    TItemAdjustments FAdjust;
    std::optional<TItemMemory> FItemMemory; // the item being opened: what it gets back once loaded
    QString FAudioDevice;                   // chosen output; empty: the system's default
    bool FAudioDeviceChecked = false;
    TEqualizerDlg *FEqualizer = nullptr;    // made at its first use; owned by the window
    TKeysDlg *FKeys = nullptr;              // made at its first use; owned by the window
    QActionGroup *FAspectGroup = nullptr;
    QActionGroup *FRotationGroup = nullptr;
    int FWheelRest = 0;                     // wheel turn not yet a whole step

    // ---- Long work (mainwindow_busy.cpp)
public:
    // The long work running now; the window stays live meanwhile.
    TBusyWork Busy() const { return FBusy; }

private:
    // Starts work: a busy pointer, its line in the status bar and the actions it
    // conflicts with disabled until EndBusy. cancel stops the work without a report.
    // False, with nothing changed, while other work runs.
    bool BeginBusy(TBusyWork work, std::function<void()> cancel);
    void EndBusy();
    // Cancels the running work, if any (closing the window does).
    void CancelBusy();
    // True, with the status bar saying why, when the work running keeps the user or the
    // desktop from changing the item (or, for transport, pausing and seeking).
    bool RefuseItemChange();
    bool RefuseTransport();
    // The refusal itself: said in the status bar when refused is true.
    bool RefuseIf(bool refused);
    void ShowBusyActions();

    TBusyWork FBusy = TBusyWork::None;
    std::function<void()> FCancelBusy;

    // ---- Parts shared by every topic
private:
    // Shows a modeless dialog, or brings it to the front when it is already open.
    static void ShowPlain(QWidget *dialog);

    TPrompts &FPrompts;
    const QStringList FArguments;
    const double FLogicalDpi;
    std::unique_ptr<Ui::TMainWindow> ui;
    QMenu *SpeedMenu = nullptr;        // speed menu
    QMenu *PlaylistMenu = nullptr;        // grid menu
    QMenu *VideoMenu = nullptr;        // video area menu
    std::array<QPixmap, LoopModeCount> LoopImages; // loopButton's images by loop mode
    TDialogs FDialogs;
    // Declared last so the player, whose events call into this window, goes first.
    std::unique_ptr<TMPVPlayer> mpv;

    // ---- Read-only access for tests and dialogs
public:
    const TMainWindowState &State() const { return *this; }
    TMPVPlayer *Player() const { return mpv.get(); }
    const TDialogs &Dialogs() const { return FDialogs; }
};
