/*
 * Builds one row for each entry of kEqualizerControls, with a caption, a slider and a number, and
 * keeps the sliders and number labels in arrays indexed like that table. A slider that moves
 * updates its number and then calls Changed with its row and value, so the row index is what tells
 * the receiver which control it was. Reset goes through that same path, while ShowValues blocks it
 * and writes the numbers itself.
 */
#include "dialogs/equalizerdlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

TEqualizerDlg::TEqualizerDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Equalizer"));
    auto *grid = new QGridLayout(this);
    for (size_t i = 0; i < kEqualizerControls.size(); ++i) {
        const int row = static_cast<int>(i);
        const QString property = QString::fromLatin1(kEqualizerControls[i].Property);
        auto *slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(property + QStringLiteral("Slider"));
        slider->setRange(-100, 100);
        slider->setPageStep(10);
        slider->setMinimumWidth(200);
        auto *label = new QLabel(QString::fromLatin1(kEqualizerControls[i].Caption), this);
        label->setBuddy(slider);
        // Works on a copy of the caption: the label keeps its & for the mnemonic, while the
        // accessible name goes without it.
        slider->setAccessibleName(QString(label->text()).remove(QLatin1Char('&')));
        auto *value = new QLabel(QStringLiteral("0"), this);
        value->setObjectName(property + QStringLiteral("Value"));
        // Room for the widest number, so the column does not change width while a slider moves.
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-100")));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(value, row, 2);
        FSliders[i] = slider;
        FValueLabels[i] = value;
        // Changed is looked up at each move, so it may be set or replaced after construction.
        connect(slider, &QSlider::valueChanged, this, [this, row, value](int v) {
            value->setText(QString::number(v));
            if (Changed)
                Changed(row, v);
        });
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Reset | QDialogButtonBox::Close, this);
    QPushButton *reset = buttons->button(QDialogButtonBox::Reset);
    reset->setObjectName(QStringLiteral("resetButton"));
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("closeButton"));
    grid->addWidget(buttons, static_cast<int>(kEqualizerControls.size()), 0, 1, 3);
    connect(reset, &QPushButton::clicked, this, [this] { ResetButtonClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TEqualizerDlg::ShowValues(const TEqualizerValues &values)
{
    for (size_t i = 0; i < FSliders.size(); ++i) {
        // Holds back valueChanged for this pass of the loop, so that showing a value is not
        // reported as a change.
        const QSignalBlocker quiet(FSliders[i]);
        FSliders[i]->setValue(values[i]);
        // The blocked signal would have updated the number, so it is done here. It is read back
        // from the slider, which keeps to its range: a value of 150 shows as 100.
        FValueLabels[i]->setText(QString::number(FSliders[i]->value()));
    }
}

void TEqualizerDlg::ResetButtonClick()
{
    // Each control that moves reports its own change.
    for (QSlider *slider : FSliders)
        slider->setValue(0);
}
