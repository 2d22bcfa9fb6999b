#pragma once
// "Open from URL" dialog: takes the address of a stream or media file.
#include <QDialog>

#include <functional>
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

    // The main window's PlayItem (item, no resolved link); set by the main window.
    std::function<void(const QString &item)> PlayItem;

    void OkButtonClick();
};
