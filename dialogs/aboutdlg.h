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
    static constexpr int kDesignedWidth = 544;
    static constexpr int kBottomMargin = 8; // below the credits, at the designed scale

    void FormResize();
};
