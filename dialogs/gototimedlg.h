#pragma once
// "Go to time" dialog: takes a time or a share of the length and seeks there. Text that
// is no time is refused in the dialog itself, which stays open with it.
#include <QDialog>
#include <QtGlobal>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TGoToTimeDlg : public QDialog {
    Q_OBJECT
public:
    explicit TGoToTimeDlg(QWidget *parent = nullptr);

    // Set by the main window: the playing item's length (0: unknown) and the seek.
    std::function<qint64()> DurationMs;
    std::function<void(qint64 positionMs)> GoTo;

    // Opens the dialog with the time shown now selected, ready to be typed over.
    void Ask(qint64 positionMs);
    void OkButtonClick();

private:
    QLineEdit *FTimeEdit;
    QLabel *FProblemLabel;
    QPushButton *FOkButton;
};
