/*
 * Takes a time as text and hands the parsed position to GoTo. Ask fills in the given position and
 * opens the window without waiting for an answer; OK parses the text against the length from
 * DurationMs, then either seeks and closes or shows the reason and stays open.
 */
#include "dialogs/gototimedlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/timetext.h"

TGoToTimeDlg::TGoToTimeDlg(QWidget *parent)
    : QDialog(parent)
    , FTimeEdit(new QLineEdit(this))
    , FProblemLabel(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Go to time"));
    auto *layout = new QVBoxLayout(this);
    auto *prompt = new QLabel(QStringLiteral("&Time (h:mm:ss, mm:ss, seconds or %):"), this);
    prompt->setBuddy(FTimeEdit);
    FTimeEdit->setObjectName(QStringLiteral("timeEdit"));
    FProblemLabel->setObjectName(QStringLiteral("problemLabel"));
    // The reason is the program's own text, but it quotes what was typed.
    FProblemLabel->setTextFormat(Qt::PlainText);
    FProblemLabel->setWordWrap(true);
    FProblemLabel->hide();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    FOkButton = buttons->button(QDialogButtonBox::Ok);
    FOkButton->setObjectName(QStringLiteral("okButton"));
    layout->addWidget(prompt);
    layout->addWidget(FTimeEdit);
    layout->addWidget(FProblemLabel);
    layout->addWidget(buttons);
    // Goes to OkButtonClick rather than accept(), so that refused text can keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OkButtonClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A new try clears the old reason.
    connect(FTimeEdit, &QLineEdit::textEdited, FProblemLabel, &QLabel::hide);
}

void TGoToTimeDlg::Ask(qint64 positionMs)
{
    FTimeEdit->setText(TimeText(positionMs));
    FTimeEdit->selectAll();
    FTimeEdit->setFocus();
    // setText does not emit textEdited, so a reason left from an earlier try has to be hidden
    // here.
    FProblemLabel->hide();
    show();
    // The dialog may already be open behind another window, where show() alone changes nothing.
    raise();
    activateWindow();
}

void TGoToTimeDlg::OkButtonClick()
{
    const TTimeEntry entry = ParseTimeEntry(FTimeEdit->text(), DurationMs ? DurationMs() : 0);
    // Tests for a missing position, not for zero: a parsed position of 0 goes on to the seek.
    if (!entry.PositionMs) {
        FProblemLabel->setText(entry.Problem);
        FProblemLabel->show();
        FTimeEdit->setFocus();
        return;
    }
    if (GoTo)
        GoTo(*entry.PositionMs);
    accept();
}
