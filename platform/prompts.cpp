#include "platform/prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

QString QtFilterFromPipeFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return out.join(QStringLiteral(";;"));
}

void TQtPrompts::ShowMessage(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.exec();
}

static void ApplySpec(QFileDialog &dlg, const TFileDialogSpec &spec)
{
    if (!spec.Filter.isEmpty())
        dlg.setNameFilter(QtFilterFromPipeFilter(spec.Filter));
    if (!spec.DefaultExt.isEmpty())
        dlg.setDefaultSuffix(spec.DefaultExt.startsWith(QLatin1Char('.')) ? spec.DefaultExt.mid(1) : spec.DefaultExt);
    if (!spec.InitialName.isEmpty())
        dlg.selectFile(spec.InitialName);
}

QString TQtPrompts::AskOpenFile(QWidget *parent, const TFileDialogSpec &spec)
{
    QFileDialog dlg(parent);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    ApplySpec(dlg, spec);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

QString TQtPrompts::AskSaveFile(QWidget *parent, const TFileDialogSpec &spec)
{
    QFileDialog dlg(parent);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    ApplySpec(dlg, spec); // keeps the platform's overwrite confirmation
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

std::optional<QFont> TQtPrompts::AskFont(QWidget *parent, const QFont &initial)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, parent);
    if (!ok)
        return std::nullopt;
    return font;
}

void TScriptedPrompts::ShowMessage(QWidget *, const QString &text)
{
    Messages << text;
}

QString TScriptedPrompts::AskOpenFile(QWidget *, const TFileDialogSpec &spec)
{
    AskedSpecs << spec;
    return OpenAnswers.isEmpty() ? QString() : OpenAnswers.takeFirst();
}

QString TScriptedPrompts::AskSaveFile(QWidget *, const TFileDialogSpec &spec)
{
    AskedSpecs << spec;
    return SaveAnswers.isEmpty() ? QString() : SaveAnswers.takeFirst();
}

std::optional<QFont> TScriptedPrompts::AskFont(QWidget *, const QFont &)
{
    return FontAnswer;
}
