#pragma once
// File-details dialog: a snapshot of facts about the loaded media.
#include <QDialog>

#include <memory>

namespace Ui {
class TInfoDlg;
}

class TInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TInfoDlg(QWidget *parent = nullptr);
    ~TInfoDlg() override;

    // The designed controls, reached by the main window as well.
    const std::unique_ptr<Ui::TInfoDlg> ui;
};
