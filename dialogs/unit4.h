#pragma once
// Settings dialog. Its controls are where the settings live while the program runs.
#include <QDialog>

#include <memory>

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

    // The designed controls, reached by the main window as well.
    const std::unique_ptr<Ui::TConfigDlg> ui;
};
