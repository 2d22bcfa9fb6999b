#pragma once
// Settings dialog. Its controls are where the settings live while the program runs.
#include <QDialog>

#include <functional>
#include <memory>

#include "platform/prompts.h"

namespace Ui {
class TConfigDlg;
}

class TConfigDlg : public QDialog {
    Q_OBJECT
public:
    explicit TConfigDlg(QWidget *parent = nullptr);
    ~TConfigDlg() override;

    // Index of the chosen screenshot location, 0..2.
    int RadioGroup1ItemIndex() const;
    void SetRadioGroup1ItemIndex(int index);

    // The subtitle font and colour, shown by the preview label Label1. Kept apart from
    // the label's own font so that scaling the dialog never changes the stored size.
    const TFontChoice &SubtitleFont() const { return FSubtitleFont; }
    void SetSubtitleFont(const TFontChoice &font);

    // Set by the main window: where the font dialog is asked, and what follows a new font.
    TPrompts *Prompts = nullptr;
    std::function<void()> OnSubtitleFontChanged;

    // Click on the preview: choose the subtitle font.
    void Label1Click();

    // The designed controls, reached by the main window as well.
    const std::unique_ptr<Ui::TConfigDlg> ui;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFontChoice FSubtitleFont;
};
