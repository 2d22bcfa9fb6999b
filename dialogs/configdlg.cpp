#include "dialogs/configdlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QMouseEvent>
#include <QPushButton>

#include "app/scaling.h"
#include "ui_configdlg.h"

TConfigDlg::TConfigDlg(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TConfigDlg>())
{
    ui->setupUi(this);
    SetFontHeight(this, 12);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(size());
    ui->RadioGroup1Buttons->setId(ui->RadioGroup1Item0, 0);
    ui->RadioGroup1Buttons->setId(ui->RadioGroup1Item1, 1);
    ui->RadioGroup1Buttons->setId(ui->RadioGroup1Item2, 2);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::close);
    ui->Label1->installEventFilter(this);

    // The settings file's defaults until the main window loads it.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(20);
    SetSubtitleFont({font, QColor(Qt::white)});
}

TConfigDlg::~TConfigDlg() = default;

int TConfigDlg::RadioGroup1ItemIndex() const
{
    return ui->RadioGroup1Buttons->checkedId();
}

void TConfigDlg::SetRadioGroup1ItemIndex(int index)
{
    if (QAbstractButton *button = ui->RadioGroup1Buttons->button(index))
        button->setChecked(true);
}

void TConfigDlg::SetSubtitleFont(const TFontChoice &font)
{
    FSubtitleFont = font;
    ui->Label1->setFont(font.Font);
    QPalette pal = ui->Label1->palette();
    pal.setColor(QPalette::WindowText, font.Color);
    ui->Label1->setPalette(pal);
}

void TConfigDlg::Label1Click()
{
    if (!Prompts)
        return;
    const std::optional<TFontChoice> chosen = Prompts->AskFont(this, FSubtitleFont);
    if (!chosen)
        return;
    SetSubtitleFont(*chosen);
    if (OnSubtitleFontChanged)
        OnSubtitleFontChanged();
}

bool TConfigDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Label1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && ui->Label1->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        Label1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
