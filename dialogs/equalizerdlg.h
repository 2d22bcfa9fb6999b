#pragma once
// The picture equalizer: brightness, contrast, saturation, gamma and hue, each a slider
// of -100..100 whose moves apply at once, and Reset. Modeless, so the picture can be
// watched while it changes.
#include <QDialog>

#include <array>
#include <functional>

#include "common/adjustments.h"

class QLabel;
class QSlider;

class TEqualizerDlg : public QDialog {
    Q_OBJECT
public:
    explicit TEqualizerDlg(QWidget *parent = nullptr);

    // Set by the main window: a control moved to a value.
    std::function<void(int control, int value)> Changed;

    // Shows values without reporting them (the item changed, or the dialog opens).
    void ShowValues(const TEqualizerValues &values);
    void ResetButtonClick();

private:
    std::array<QSlider *, kEqualizerControls.size()> FSliders{};
    std::array<QLabel *, kEqualizerControls.size()> FValueLabels{};
};
