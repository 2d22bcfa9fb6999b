#pragma once
// The about box.
#include <QDialog>

#include <memory>

namespace Ui {
class TAboutDlg;
}

class TAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit TAboutDlg(QWidget *parent = nullptr);
    ~TAboutDlg() override;

    const std::unique_ptr<Ui::TAboutDlg> ui;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormResize();
};
