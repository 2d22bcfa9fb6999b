#pragma once
// "Open from Youtube" dialog: takes a video page address for yt-dlp.
#include <QDialog>

#include <memory>

namespace Ui {
class TTubeDlg;
}

class TTubeDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTubeDlg(QWidget *parent = nullptr);
    ~TTubeDlg() override;

    // The designed controls, reached by the main window as well.
    const std::unique_ptr<Ui::TTubeDlg> ui;
};
