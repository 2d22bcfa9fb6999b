/*
 * Turns playback numbers, key codes and captions into the words and steps that assistive
 * technology gets. The functions keep no state between calls, so they can be called in any order.
 * The spoken texts build on one another: Count words one unit, SpokenDuration joins up to three of
 * them, and the seek bar and playlist texts embed that result. Key and mnemonic lookups return
 * nullopt when the input means nothing to them.
 */
#include "app/accessibility.h"

#include <QStringList>

#include "app/mainwindow.h"
#include "playlist/playlistmodel.h"

namespace {

// Adds a plain "s" unless n is 1, so 0 gives "0 seconds"; unit must be a Latin-1 word that forms
// its plural this way.
QString Count(qint64 n, const char *unit)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(unit)).arg(n == 1 ? QString() : QStringLiteral("s"));
}

// Every part of the panel a keyboard or screen-reader user meets, in Tab order.
constexpr TControlText kControls[] = {
    {"mpv", "Video", "The picture. Space plays and pauses, F switches fullscreen, Left and Right jump 5 seconds"},
    {"playlistGrid", "Playlist", "Playlist items with their lengths. Enter plays the selected item"},
    {"elapsedTimeLabel", nullptr, "Elapsed time"},
    {"seekBar", "Seek bar", "Playback position. Left and Right jump 5 seconds, Home goes to the start"},
    {"totalTimeLabel", nullptr, "Total time"},
    {"playButton", "Play", "Starts playback. Space plays and pauses from anywhere"},
    {"pauseButton", "Pause", "Pauses playback. Space plays and pauses from anywhere"},
    {"stopButton", "Stop", "Stops playback and goes back to the start"},
    {"rewindButton", "Back 10 seconds", "Jumps 10 seconds back"},
    {"forwardButton", "Forward 10 seconds", "Jumps 10 seconds forward"},
    {"previousButton", "Previous clip", "Plays the item before this one in the playlist. P does the same"},
    {"nextButton", "Next clip", "Plays the next item of the playlist. N does the same"},
    {"playlistButton", "Playlist", "Shows or hides the playlist"},
    {"loopButton", "Loop mode", "Each press switches to the next loop mode"},
    {"volumeBar", "Volume", "Sound volume. Left and Right change it by 5 percent"},
    {"volumeBarFill", "Volume level", "The filled part of the volume slider"},
    {"unmuteButton", "Unmute", "Brings the sound back at its volume before muting. M mutes and unmutes"},
    {"muteButton", "Mute", "Silences the sound. M mutes and unmutes"},
    {"speedButton", "Playback speed", "Opens the speed menu"},
    {"fullscreenButton", "Fullscreen", "Switches fullscreen on and off. F does the same, Escape leaves it"},
    {"controlPanel", "Controls", "The control panel: Tab moves through its controls"},
    {"statusBar", "Status", "Messages of the player"},
};

} // namespace

QString SpokenDuration(qint64 ms)
{
    const qint64 seconds = qMax<qint64>(0, ms) / 1000;
    // 3725 seconds give h = 1, m = 62 % 60 = 2 and s = 5. Hours are not wrapped into days: 90000
    // seconds are 25 hours.
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    QStringList parts;
    if (h > 0)
        parts << Count(h, "hour");
    if (m > 0)
        parts << Count(m, "minute");
    // Zero seconds are spoken only when there is no larger unit, so 0 ms does not end as an empty
    // text.
    if (s > 0 || parts.isEmpty())
        parts << Count(s, "second");
    return parts.join(QLatin1Char(' '));
}

QString SeekValueText(qint64 positionMs, qint64 durationMs)
{
    if (durationMs <= 0)
        return SpokenDuration(positionMs);
    return SpokenDuration(positionMs) + QStringLiteral(" of ") + SpokenDuration(durationMs);
}

QString VolumeValueText(int percent)
{
    return QStringLiteral("%1 percent").arg(qBound(0, percent, 100));
}

QString PlaylistRowText(const QString &item, std::optional<qint64> lengthMs)
{
    QString name = PlaylistItemName(item); // as the grid shows it
    // A length of 0 or less counts as unknown, like nullopt, and leaves the name alone.
    if (lengthMs && *lengthMs > 0)
        name += QStringLiteral(", ") + SpokenDuration(*lengthMs);
    return name;
}

QString LoopButtonName(int loopMode)
{
    // The clamp keeps the index between 0 and LoopModeCount - 1 for any loopMode, so -1 reads as
    // the first mode.
    return QStringLiteral("Loop mode: ") + QString::fromUtf8(LoopHints[qBound(0, loopMode, LoopModeCount - 1)]);
}

std::optional<TSliderStep> SliderStepForKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Shift and the keypad flag are not tested, so Shift+Left and keypad arrows still move the
    // slider.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
        return std::nullopt;
    switch (qtKey) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        return TSliderStep::Decrease;
    case Qt::Key_Right:
    case Qt::Key_Up:
        return TSliderStep::Increase;
    case Qt::Key_Home:
        return TSliderStep::ToMinimum;
    case Qt::Key_End:
        return TSliderStep::ToMaximum;
    default:
        return std::nullopt;
    }
}

std::span<const TControlText> ControlTexts()
{
    return kControls;
}

std::optional<QChar> MnemonicLetter(const QString &caption)
{
    // The bound leaves out a trailing "&", which has no letter after it.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (caption.at(i + 1) == QLatin1Char('&')) {
            // Together with the loop's own step this passes the whole pair: in "A&&&B" the third
            // "&" is the marker and gives 'B'.
            ++i;
            continue;
        }
        return caption.at(i + 1).toUpper();
    }
    return std::nullopt;
}

QString DisplayedCaption(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Skipping the "&" and copying what follows covers both cases: "&Video" becomes "Video"
        // and "A&&B" becomes "A&B". A single "&" at the very end is kept.
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out += caption.at(i);
    }
    return out;
}
