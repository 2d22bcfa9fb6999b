#pragma once
// What assistive technology hears of the main window: the spoken texts of the seek bar,
// the volume and the playlist rows, the names and descriptions of the panel controls,
// and the keys a focused slider takes. Plain functions and tables, tested without a window.
#include <QString>
#include <QtGlobal>

#include <optional>
#include <span>

#include "common/menucaption.h"

// A duration as a person says it: "1 hour 2 minutes 5 seconds", "5 minutes",
// "1 second", "0 seconds". Fractions of a second are dropped; negatives count as 0.
QString SpokenDuration(qint64 ms);
// The seek bar's value text: "1 minute 23 seconds of 5 minutes"; without a duration
// (nothing loaded, a live stream) only the position.
QString SeekValueText(qint64 positionMs, qint64 durationMs);
// The volume slider's value text: "70 percent".
QString VolumeValueText(int percent);
// A playlist row as it is read: the file's name (a web address whole) and, once the
// item has been loaded, its length: "clip.mkv, 2 minutes".
QString PlaylistRowText(const QString &item, std::optional<qint64> lengthMs);
// loopButton's name follows the loop mode: "Loop mode: Loop playlist".
QString LoopButtonName(int loopMode);

// What a key does to a focused slider (seek bar or volume).
enum class TSliderStep { Decrease, Increase, ToMinimum, ToMaximum };
// Left/Down decrease, Right/Up increase, Home and End go to the ends; other keys and
// any key with Ctrl or Alt held are not the slider's.
std::optional<TSliderStep> SliderStepForKey(int qtKey, Qt::KeyboardModifiers modifiers);

// Accessible name and description of a main-window control, by its objectName.
struct TControlText {
    const char *ObjectName;
    const char *Name;        // nullptr: the control's own text is its name (time labels)
    const char *Description;
};
std::span<const TControlText> ControlTexts();

// The letter that Alt plus it chooses for a caption ("&Video" -> 'V', "Fi&le" -> 'L'),
// upper case; nullopt without a mnemonic ("&&" is a literal ampersand).
std::optional<QChar> MnemonicLetter(const QString &caption);
// The caption as displayed: mnemonic markers removed, "&&" shown as "&".
QString DisplayedCaption(const QString &caption);
