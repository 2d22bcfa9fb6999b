// MPRIS 2 and the freedesktop screensaver interface on the session bus.
#include "platform/desktopsession.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QFileInfo>
#include <QUrl>

#include <cmath>
#include <optional>

#include "platform/platform.h"

namespace platform {

// Puts the player on the session bus and passes traffic both ways. TDesktopSession::Update stores
// the newest state, tells the bus which properties changed and tells the screensaver inhibitor
// whether to hold. In the other direction, adaptors on one shared object answer property reads
// from that stored state and turn bus calls into the player's commands, the slots through the
// event loop. A second start uses HandItemsToRunningCopy to reach the same object in the first
// copy. The constructor registers the object before the name, and a non-empty name is what the
// rest takes as being connected.
bool WantsScreensaverInhibited(const TMediaState &state)
{
    return state.PlaybackStatus == TMediaState::Status::Playing && state.ShowsVideo;
}

bool IsPositionJump(const TMediaState &before, const TMediaState &now, qint64 elapsedMs)
{
    // Positions of two different items cannot be compared, so a change of address rules out a jump
    // before any arithmetic.
    if (before.Url != now.Url)
        return false; // a new item starts where it starts
    // Where playing on would have brought it, with room for the sampling's jitter.
    const double ran = before.PlaybackStatus == TMediaState::Status::Playing ? elapsedMs * before.Rate : 0.0;
    // Example: playing at rate 2 from 10000 ms, 500 ms later 11000 is expected. A position of
    // 12400 is 1400 away and passes as playing on; 12600 is 1600 away and counts as a jump. Paused
    // or stopped, the expected position stays at 10000.
    const double expected = before.PositionMs + ran;
    return std::abs(now.PositionMs - expected) > 1500.0;
}

namespace {

constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";
// One path serves whatever item is open, so a change of item shows in the other metadata and not
// in the track id. SetPosition compares against this same path.
constexpr char kTrackPath[] = "/org/corvena/VideoPlayer/track/current";
// MPRIS counts time in microseconds, the player in milliseconds. Values are multiplied on the way
// out and divided on the way in.
constexpr qint64 kUsPerMs = 1000;

QString StatusText(TMediaState::Status s)
{
    // The words are the exact ones MPRIS defines. There is no default case, so a compiler can warn
    // when a new status is not handled here.
    switch (s) {
    case TMediaState::Status::Playing:
        return QStringLiteral("Playing");
    case TMediaState::Status::Paused:
        return QStringLiteral("Paused");
    case TMediaState::Status::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

QVariantMap MetadataOf(const TMediaState &s)
{
    QVariantMap m;
    // Without an item the map holds nothing but the track id that MPRIS reserves for "no track".
    // Title and length are left out even if the state still carries them.
    if (s.Url.isEmpty()) {
        m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/TrackList/NoTrack")));
        return m;
    }
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(kTrackPath)));
    // The value must go out as a signed 64-bit integer, the type MPRIS gives this key. A length of
    // 90000 ms becomes 90000000.
    m.insert(QStringLiteral("mpris:length"), qint64(s.LengthMs * kUsPerMs));
    m.insert(QStringLiteral("xesam:title"), s.Title);
    m.insert(QStringLiteral("xesam:url"), s.Url);
    return m;
}

} // namespace

// The object at /org/mpris/MediaPlayer2 carries both adaptors.
class TMprisRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    TMprisRoot(QObject *object, TDesktopSession &session) : QDBusAbstractAdaptor(object), FSession(session) {}
    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    // No TrackList interface is offered on the object, and clients learn that from here.
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Corvena Video Player"); }
    QString DesktopEntry() const { return QString::fromLatin1(kDesktopId); }
    QStringList SupportedUriSchemes() const { return {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")}; }
    QStringList SupportedMimeTypes() const { return {}; }

public slots:
    void Raise() { Run(FSession.Commands().Raise); }
    void Quit() { Run(FSession.Commands().Quit); }

private:
    // Queued: the bus gets its answer before a command that may take long (or quit) runs.
    void Run(const std::function<void()> &f)
    {
        // An empty command is skipped. The queued call holds its own copy of the function and is
        // bound to this adaptor, so it is dropped if the adaptor is destroyed before the event
        // loop gets to it.
        if (f)
            QMetaObject::invokeMethod(this, f, Qt::QueuedConnection);
    }
    TDesktopSession &FSession;
};

// State is read through S() at the moment of the bus call, so nothing is cached here that could go
// stale. The session is held by reference and has to outlive the adaptor.
class TMprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ MinimumRate)
    Q_PROPERTY(double MaximumRate READ MaximumRate)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)
public:
    TMprisPlayer(QObject *object, TDesktopSession &session) : QDBusAbstractAdaptor(object), FSession(session) {}
    QString PlaybackStatus() const { return StatusText(S().PlaybackStatus); }
    double Rate() const { return S().Rate; }
    // The stored state is not touched: Rate() goes on giving the old value until Update() brings a
    // new one. SetVolume works the same way.
    void SetRate(double rate)
    {
        if (FSession.Commands().SetRate)
            FSession.Commands().SetRate(rate);
    }
    QVariantMap Metadata() const { return MetadataOf(S()); }
    double Volume() const { return S().Volume; }
    void SetVolume(double volume)
    {
        if (FSession.Commands().SetVolume)
            FSession.Commands().SetVolume(volume);
    }
    // As fresh as the last Update() or NotifySeeked(); it does not advance by itself between them.
    qlonglong Position() const { return S().PositionMs * kUsPerMs; }
    double MinimumRate() const { return 0.25; }
    double MaximumRate() const { return 4.0; }
    bool CanGoNext() const { return S().CanGoNext; }
    // Goes together with the empty Previous() slot, which has to exist because it is part of the
    // MPRIS interface.
    bool CanGoPrevious() const { return false; }
    // CanPlay, CanPause and CanSeek are derived from the address and the length. Update() repeats
    // these conditions to announce changes, so a new rule here has to be made there too.
    bool CanPlay() const { return !S().Url.isEmpty(); }
    bool CanPause() const { return !S().Url.isEmpty(); }
    bool CanSeek() const { return S().LengthMs > 0; }
    bool CanControl() const { return true; }

public slots:
    void Next() { Run(FSession.Commands().Next); }
    void Previous() {}
    void Pause() { Run(FSession.Commands().Pause); }
    void PlayPause() { Run(FSession.Commands().PlayPause); }
    void Stop() { Run(FSession.Commands().Stop); }
    void Play() { Run(FSession.Commands().Play); }
    void Seek(qlonglong offsetUs)
    {
        // The function and the offset are copied into the queued call. Division rounds toward
        // zero: -1500 µs becomes -1 ms, and 999 µs becomes 0.
        if (const auto &f = FSession.Commands().Seek)
            QMetaObject::invokeMethod(this, [f, offsetUs] { f(offsetUs / kUsPerMs); }, Qt::QueuedConnection);
    }
    void SetPosition(const QDBusObjectPath &track, qlonglong positionUs)
    {
        // Requests for another track, or outside this one, are ignored as MPRIS asks.
        if (track.path() != QLatin1String(kTrackPath) || positionUs < 0 || positionUs > S().LengthMs * kUsPerMs)
            return;
        // The range was checked against the length known when the request arrived. For a 60000 ms
        // item, 60000000 µs still passes and 60000001 is dropped; with an unknown length of 0,
        // position 0 alone passes.
        if (const auto &f = FSession.Commands().SetPosition)
            QMetaObject::invokeMethod(this, [f, positionUs] { f(positionUs / kUsPerMs); }, Qt::QueuedConnection);
    }
    void OpenUri(const QString &uri)
    {
        if (const auto &f = FSession.Commands().OpenUri)
            QMetaObject::invokeMethod(this, [f, uri] { f(uri); }, Qt::QueuedConnection);
    }

signals:
    // Sent out on the bus by the adaptor mechanism when TDesktopSession::NotifySeeked emits it.
    void Seeked(qlonglong positionUs);

private:
    const TMediaState &S() const { return FSession.State(); }
    void Run(const std::function<void()> &f)
    {
        // The command runs after the slot has returned, so a client that reads PlaybackStatus
        // right after PlayPause may still see the old status.
        if (f)
            QMetaObject::invokeMethod(this, f, Qt::QueuedConnection);
    }
    TDesktopSession &FSession;
};

// Holds the screensaver off through org.freedesktop.ScreenSaver while wanted.
class TScreensaverInhibitor {
public:
    explicit TScreensaverInhibitor(QDBusConnection bus)
        : FBus(std::move(bus)),
          FService(QStringLiteral("org.freedesktop.ScreenSaver"), FBus, QDBusServiceWatcher::WatchForOwnerChange)
    {
        // The watcher is a member and also the context of the connection, so the lambda cannot run
        // once this object's members are gone.
        QObject::connect(&FService, &QDBusServiceWatcher::serviceOwnerChanged, &FService,
                         [this](const QString &, const QString &oldOwner, const QString &newOwner) {
                             // A hold belonged to the service that left; a new one is asked afresh.
                             if (!oldOwner.isEmpty())
                                 FCookie.reset();
                             // Must come before Want(), which sends nothing while FGaveUp is set.
                             Retry();
                             if (!newOwner.isEmpty())
                                 Want(FWanted);
                         });
    }
    ~TScreensaverInhibitor()
    {
        // At exit: wait for an Inhibit still on its way, so that a hold it brings is given back.
        if (const std::unique_ptr<QDBusPendingCallWatcher> pending = std::move(FPending)) {
            // Waiting delivers the finished signal at once; nothing may act on it now.
            pending->disconnect();
            // Blocks for no longer than the five-second limit that Inhibit() gave the call.
            pending->waitForFinished();
            // Stores the cookie, if one came, so that Release() below can hand it back.
            TakeReply(*pending);
        }
        FWanted = false;
        Release();
    }

    void Want(bool wanted)
    {
        // Recorded even when nothing can be sent now: the reply handler and the owner-change
        // handler read it later to catch up.
        FWanted = wanted;
        // Safe to call on every sample: a request goes out only with no hold, none on its way and
        // no standing refusal. If the wish ends while an Inhibit is on its way, neither branch
        // runs, and the reply handler gives the hold back.
        if (wanted && !FCookie && !FPending && !FGaveUp)
            Inhibit();
        else if (!wanted && FCookie)
            Release();
    }
    // Something changed that makes a refused Inhibit worth asking again.
    void Retry()
    {
        // Counted as well as clearing the flag, because a reply still on its way would otherwise
        // set FGaveUp again for a situation that has passed.
        ++FChanges;
        FGaveUp = false;
    }

private:
    QDBusMessage Message(const QString &method) const
    {
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                              QStringLiteral("/org/freedesktop/ScreenSaver"),
                                              QStringLiteral("org.freedesktop.ScreenSaver"), method);
    }
    void Inhibit()
    {
        QDBusMessage call = Message(QStringLiteral("Inhibit"));
        call << QStringLiteral("Corvena Video Player") << QStringLiteral("Playing a video");
        // Asynchronous, so a slow screensaver service does not stall the player.
        FPending = std::make_unique<QDBusPendingCallWatcher>(FBus.asyncCall(call, 5000));
        // The count is kept from the moment of sending. Sent at 3 and refused while still at 3, it
        // gives up; if a new item raised the count to 4 meanwhile, the refusal is out of date and
        // Want() asks once more.
        QObject::connect(FPending.get(), &QDBusPendingCallWatcher::finished, &FService, [this, sentAt = FChanges] {
            // Empties FPending before Want() runs below, as Want() sends nothing while a request
            // is pending.
            QDBusPendingCallWatcher *done = FPending.release();
            done->deleteLater(); // it is the sender of this very signal
            TakeReply(*done);
            // No service, or it refused: asking on every sample would only flood the bus,
            // so ask again once the service or the item changes.
            if (!FCookie)
                FGaveUp = FChanges == sentAt;
            Want(FWanted);
        });
    }
    void TakeReply(QDBusPendingCall &call)
    {
        // Both callers pass a finished call. An error, a timeout or a reply without a uint is not
        // valid and leaves FCookie empty, which counts as a refusal.
        QDBusPendingReply<uint> reply = call;
        if (reply.isValid())
            FCookie = reply.value();
    }
    void Release()
    {
        if (!FCookie)
            return;
        QDBusMessage call = Message(QStringLiteral("UnInhibit"));
        call << *FCookie;
        // Forgotten without waiting for the answer, so a later Want(true) asks for a new hold.
        FCookie.reset();
        // Fire and forget: nothing waits on the answer.
        FBus.call(call, QDBus::NoBlock);
    }

    // Has to stay declared before FService, whose initialiser reads it after the constructor's
    // argument has been moved from.
    QDBusConnection FBus;
    QDBusServiceWatcher FService;
    bool FWanted = false;
    bool FGaveUp = false;    // the last Inhibit brought no hold
    quint64 FChanges = 0;    // counts the changes that call for another try
    // Set exactly while a hold is known; being optional, it lets a cookie of 0 count as a hold.
    std::optional<uint> FCookie;
    // Set while an Inhibit is under way, which keeps it to one at a time.
    std::unique_ptr<QDBusPendingCallWatcher> FPending;
};

// The program's own interface beside MPRIS: a second start hands its items over here.
constexpr char kHandoverInterface[] = "org.corvena.Player1";

// The interface name in Q_CLASSINFO has to equal kHandoverInterface, and the slot's name and
// argument type have to match the call that HandItemsToRunningCopy builds.
class TItemHandover : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.corvena.Player1")
public:
    TItemHandover(QObject *object, TDesktopSession &session)
        : QDBusAbstractAdaptor(object), FSession(session)
    {
    }

public slots:
    // Answered at once; the items are opened once the call has returned, so the caller
    // never waits on the opening.
    void OpenItems(const QStringList &items)
    {
        if (const auto &f = FSession.Commands().OpenItems)
            QMetaObject::invokeMethod(this, [f, items] { f(items); }, Qt::QueuedConnection);
    }

private:
    TDesktopSession &FSession;
};

struct TDesktopSession::TImpl {
    QDBusConnection Bus{QDBusConnection::sessionBus()};
    // Empty until a bus name was obtained; IsConnected() tests just this.
    QString Name;
    QObject Object; // what /org/mpris/MediaPlayer2 shows
    TMprisPlayer *Player = nullptr; // adaptors are owned by Object
    // Declared last, so it is destroyed before the bus connection and the object.
    std::unique_ptr<TScreensaverInhibitor> Inhibitor;
};

TDesktopSession::TDesktopSession(const QString &busName, TMediaCommands commands, QObject *parent)
    : QObject(parent), FImpl(std::make_unique<TImpl>()), FCommands(std::move(commands))
{
    // Name stays empty on this path and on a failed registration below, which turns Update() and
    // NotifySeeked() into plain bookkeeping.
    if (!FImpl->Bus.isConnected())
        return;
    new TMprisRoot(&FImpl->Object, *this);
    FImpl->Player = new TMprisPlayer(&FImpl->Object, *this);
    new TItemHandover(&FImpl->Object, *this);
    // The object comes before the name: a client that sees the name appear may call at once and
    // must find the adaptors in place.
    if (!FImpl->Bus.registerObject(QString::fromLatin1(kObjectPath), &FImpl->Object))
        return;
    // A second running copy takes a name of its own, as MPRIS describes.
    const QString base = QStringLiteral("org.mpris.MediaPlayer2.") + busName;
    // The first copy gets org.mpris.MediaPlayer2.corvena_player; a second with process id 4242
    // adds .instance4242. Handovers go to the plain name, so a copy under the longer one receives
    // none.
    for (const QString &name : {base, base + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid())})
        if (FImpl->Bus.registerService(name)) {
            FImpl->Name = name;
            break;
        }
    // Made on every path that can set Name, which is why Update() may use the pointer without a
    // test once IsConnected() is true.
    FImpl->Inhibitor = std::make_unique<TScreensaverInhibitor>(FImpl->Bus);
}

TDesktopSession::~TDesktopSession()
{
    // First, while the bus is still in use: its destructor may wait for a pending reply and gives
    // back the hold.
    FImpl->Inhibitor.reset();
    // The reverse of the constructor's order, so the name does not remain visible without an
    // object behind it.
    if (!FImpl->Name.isEmpty())
        FImpl->Bus.unregisterService(FImpl->Name);
    if (FImpl->Bus.isConnected())
        FImpl->Bus.unregisterObject(QString::fromLatin1(kObjectPath));
}

bool TDesktopSession::IsConnected() const
{
    return !FImpl->Name.isEmpty();
}

void TDesktopSession::Update(const TMediaState &state)
{
    if (state == FState)
        return;
    const TMediaState before = FState;
    // Stored before anything is sent, and also without a bus, so a client that reads a property on
    // hearing the signal gets the new value.
    FState = state;
    if (!IsConnected())
        return;
    // Before Want(), so that a new item gets a fresh try after an earlier refusal.
    if (before.Url != state.Url)
        FImpl->Inhibitor->Retry();
    FImpl->Inhibitor->Want(WantsScreensaverInhibited(state));

    // Position is read on demand; MPRIS announces its changes only through Seeked.
    QVariantMap changed;
    if (before.PlaybackStatus != state.PlaybackStatus)
        changed.insert(QStringLiteral("PlaybackStatus"), StatusText(state.PlaybackStatus));
    // Compares the finished maps, so a title that arrives late for the same address is announced,
    // while a change that the map leaves out is not.
    if (MetadataOf(before) != MetadataOf(state))
        changed.insert(QStringLiteral("Metadata"), MetadataOf(state));
    if (before.Volume != state.Volume)
        changed.insert(QStringLiteral("Volume"), state.Volume);
    if (before.Rate != state.Rate)
        changed.insert(QStringLiteral("Rate"), state.Rate);
    if (before.CanGoNext != state.CanGoNext)
        changed.insert(QStringLiteral("CanGoNext"), state.CanGoNext);
    // Only opening from nothing or closing to nothing matters here; going from one item to another
    // sends neither property.
    if (before.Url.isEmpty() != state.Url.isEmpty()) {
        changed.insert(QStringLiteral("CanPlay"), !state.Url.isEmpty());
        changed.insert(QStringLiteral("CanPause"), !state.Url.isEmpty());
    }
    // A length going from 0 to 90000 announces CanSeek; from 90000 to 120000 it changes the
    // metadata alone.
    if ((before.LengthMs > 0) != (state.LengthMs > 0))
        changed.insert(QStringLiteral("CanSeek"), state.LengthMs > 0);
    // The usual end for a sample in which just the position moved.
    if (changed.isEmpty())
        return;
    // Built by hand because Qt does not send PropertiesChanged for an adaptor's properties by
    // itself.
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The last argument lists properties whose new value is not included; it is empty because each
    // changed value is sent along.
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    FImpl->Bus.send(signal);
}

void TDesktopSession::NotifySeeked(qint64 positionMs)
{
    // Stored before the signal, so a client that reads Position in response gets the place jumped
    // to.
    FState.PositionMs = positionMs;
    if (IsConnected())
        emit FImpl->Player->Seeked(positionMs * kUsPerMs);
}

// Each of the two blocking calls has its own limit, so with timeoutMs at 1000 the whole may take
// about two seconds.
bool HandItemsToRunningCopy(const QString &busName, const QStringList &items, int timeoutMs)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QString name = QStringLiteral("org.mpris.MediaPlayer2.") + busName;
    // Asked with the same bound as the handover: a bus that does not answer is no bus.
    QDBusMessage owner = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    owner << name;
    const QDBusMessage running = bus.call(owner, QDBus::Block, timeoutMs);
    // An error or timeout is not a reply message, and a reply without arguments yields an invalid
    // value that reads as false; both mean that no copy is running.
    if (running.type() != QDBusMessage::ReplyMessage || running.arguments().value(0).toBool() != true)
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(name, QString::fromLatin1(kObjectPath),
                                                       QString::fromLatin1(kHandoverInterface), QStringLiteral("OpenItems"));
    call << items;
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    // A reply shows that the other copy accepted the items, not that it has opened them, since its
    // slot queues that work.
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace platform

#include "desktopsession_linux.moc"
