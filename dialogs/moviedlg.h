#pragma once
// Movie-information dialog: the service's answer and the poster.
#include <QDialog>

#include <memory>

namespace Ui {
class TMovieDlg;
}

class TMovieDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMovieDlg(QWidget *parent = nullptr);
    ~TMovieDlg() override;

    // The designed controls, reached by the main window as well.
    const std::unique_ptr<Ui::TMovieDlg> ui;
};
