#pragma once
// "Open from Youtube" dialog: takes a video page address for yt-dlp.
#include <QDialog>

#include <functional>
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

    // Set by the main window. RunYtDlp returns false when the tool could not be
    // started (the main window has said why), otherwise the tool's answer.
    std::function<bool(const QString &page, QString &answer)> RunYtDlp;
    std::function<void(const QString &item, const QString &link)> PlayItem;
    std::function<void(const QString &text)> ShowMessage;

    void OkButtonClick();
};
