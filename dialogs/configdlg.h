#pragma once
// Settings dialog. Its controls are where the settings live while the program runs.
#include <QColor>
#include <QDialog>

#include <functional>
#include <memory>

#include "platform/prompts.h"

namespace Ui {
class TConfigDlg;
}

// The font the preview shows: font at scale (the dialog's scale against its design),
// made smaller when text would not fit into room.
QFont PreviewFont(const QFont &font, double scale, const QString &text, const QSize &room);

class TConfigDlg : public QDialog {
    Q_OBJECT
public:
    explicit TConfigDlg(QWidget *parent = nullptr);
    ~TConfigDlg() override;

    // Index of the chosen screenshot location, 0..2.
    int ScreenshotLocationIndex() const;
    void SetScreenshotLocationIndex(int index);

    // The subtitle font and colour, shown by the preview label fontSampleLabel. Kept apart from
    // the label's own font so that scaling the dialog never changes the stored size.
    const TFontChoice &SubtitleFont() const { return FSubtitleFont; }
    void SetSubtitleFont(const TFontChoice &font);

    // Set by the main window: where the font dialog is asked, and what follows a new font.
    TPrompts *Prompts = nullptr;
    std::function<void()> OnSubtitleFontChanged;

    // Click on the preview: choose the subtitle font.
    void FontSampleLabelClick();
    // Browse: choose the screenshot folder; a folder that cannot take screenshots is
    // reported and not taken.
    void BrowseButtonClick();

    // The designed controls, reached by the main window as well.
    const std::unique_ptr<Ui::TConfigDlg> ui;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int kDesignedPreviewWidth = 433;
    static constexpr int kPreviewMargin = 4;
    static constexpr int kPathBoxGap = 6;
    inline static const QColor kPreviewBackground{16, 16, 16};

    void ShowPreviewFont();
    void FitPathBox();

    TFontChoice FSubtitleFont;
};
