#pragma once
// "Open from URL" dialog: takes the address of a stream or media file.
#include <QDialog>

#include <memory>

namespace Ui {
class TWebDlg;
}

class TWebDlg : public QDialog {
    Q_OBJECT
public:
    explicit TWebDlg(QWidget *parent = nullptr);
    ~TWebDlg() override;

    // The designed controls, reached by the main window as well.
    const std::unique_ptr<Ui::TWebDlg> ui;
};
