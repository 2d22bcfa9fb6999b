#include "platform/prompts.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QFileDialog>
#include <QGridLayout>
#include <QSpacerItem>
#include <QFontDialog>
#include <QMessageBox>
#include <QShortcut>

#include <algorithm>

QString QtFilterFromPipeFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return out.join(QStringLiteral(";;"));
}

namespace {

QMessageBox::Icon MessageIcon(TMessageKind kind)
{
    switch (kind) {
    case TMessageKind::Information:
        return QMessageBox::Information;
    case TMessageKind::Warning:
        return QMessageBox::Warning;
    case TMessageKind::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

int MessageBoxWidthForTitle(const QString &title, const QFont &titleFont)
{
    // Room for the window manager's buttons and borders beside the title text.
    constexpr int kTitleBarExtra = 140;
    return QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarExtra;
}

// A short text would make the box, and with it its title, narrower than the
// program's name; a spacer row keeps the whole name readable.
void KeepTitleReadable(QMessageBox &box)
{
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(MessageBoxWidthForTitle(box.windowTitle(),
                                                              QApplication::font("QMdiSubWindowTitleBar")),
                                      0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

void TQtPrompts::ShowMessage(QWidget *parent, const QString &text, TMessageKind kind)
{
    QMessageBox box(MessageIcon(kind), QApplication::applicationName(), text, QMessageBox::Ok, parent);
    // Messages carry outside text (file names, a server's reason phrase): never read as
    // markup, never a link.
    box.setTextFormat(Qt::PlainText);
    KeepTitleReadable(box);
    box.exec();
}

bool TQtPrompts::AskYesNo(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText); // the question names a file
    KeepTitleReadable(box);
    return box.exec() == QMessageBox::Yes;
}

namespace {

// Qt's own dialog (shown wherever the desktop offers none) deletes a file or a whole
// folder tree on Delete and one "Yes", on the window's thread. No dialog of the program
// is for deleting: the action leaves the context menu and the key does nothing.
void TakeAwayDelete(QFileDialog &dlg)
{
    for (QAction *action : dlg.findChildren<QAction *>(QStringLiteral("qt_delete_action"))) {
        action->disconnect();
        action->setVisible(false);
    }
    for (QShortcut *shortcut : dlg.findChildren<QShortcut *>())
        if (shortcut->key().matches(QKeySequence(QKeySequence::Delete)) == QKeySequence::ExactMatch) {
            shortcut->disconnect();
            shortcut->setEnabled(false);
        }
}

// Qt makes its own dialog's controls only as the dialog shows: they lose Delete then.
class TDeleteGuard final : public QObject {
public:
    explicit TDeleteGuard(QFileDialog &dlg)
        : QObject(&dlg)
    {
        dlg.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            TakeAwayDelete(*static_cast<QFileDialog *>(watched));
        return false;
    }
};

// A dialog that chooses something to open changes nothing on disk: no delete, no
// rename, no new folder.
void MakeOpenDialog(QFileDialog &dlg)
{
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setOption(QFileDialog::ReadOnly);
    new TDeleteGuard(dlg);
}

// A save dialog may make a folder (and name it) for the new file, and delete nothing.
void MakeSaveDialog(QFileDialog &dlg)
{
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    new TDeleteGuard(dlg);
}

} // namespace

static void ApplyRequest(QFileDialog &dlg, const TFileDialogRequest &request)
{
    if (!request.Filter.isEmpty())
        dlg.setNameFilter(QtFilterFromPipeFilter(request.Filter));
    if (!request.Folder.isEmpty())
        dlg.setDirectory(request.Folder);
    if (!request.InitialName.isEmpty())
        dlg.selectFile(request.InitialName);
}

QString TQtPrompts::AskOpenFile(QWidget *parent, const TFileDialogRequest &request)
{
    QFileDialog dlg(parent);
    MakeOpenDialog(dlg);
    dlg.setFileMode(QFileDialog::ExistingFile);
    ApplyRequest(dlg, request);
    if (!request.DefaultExt.isEmpty())
        dlg.setDefaultSuffix(request.DefaultExt.startsWith(QLatin1Char('.')) ? request.DefaultExt.mid(1) : request.DefaultExt);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

QStringList TQtPrompts::AskOpenFiles(QWidget *parent, const TFileDialogRequest &request)
{
    QFileDialog dlg(parent);
    MakeOpenDialog(dlg);
    dlg.setFileMode(QFileDialog::ExistingFiles);
    ApplyRequest(dlg, request);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return dlg.selectedFiles();
}

QString TQtPrompts::AskSaveFile(QWidget *parent, const TFileDialogRequest &request, int *chosenFilter)
{
    QFileDialog dlg(parent);
    MakeSaveDialog(dlg);
    // No default suffix: with a desktop's own dialog Qt would add it only after that
    // dialog had asked about replacing the name as typed, so a file of the suffixed
    // name would be replaced unasked. The caller adds it and asks (TSaveDialog).
    ApplyRequest(dlg, request); // keeps the platform's overwrite confirmation
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    if (chosenFilter) {
        const QStringList filters = QtFilterFromPipeFilter(request.Filter).split(QStringLiteral(";;"));
        *chosenFilter = std::max(0, int(filters.indexOf(dlg.selectedNameFilter())));
    }
    return dlg.selectedFiles().first();
}

QString TQtPrompts::AskFolder(QWidget *parent, const QString &start)
{
    QFileDialog dlg(parent);
    MakeOpenDialog(dlg);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    if (!start.isEmpty())
        dlg.setDirectory(start);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

// Qt's font dialog has no colour choice; this one adds it below the font choice.
std::optional<TFontChoice> TQtPrompts::AskFont(QWidget *parent, const TFontChoice &initial)
{
    QDialog dlg(parent);
    dlg.setWindowTitle(QStringLiteral("Font"));
    auto *layout = new QVBoxLayout(&dlg);
    auto *fonts = new QFontDialog(initial.Font, &dlg);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setWindowFlags(Qt::Widget);
    layout->addWidget(fonts);
    // Escape or Return inside the embedded font dialog ends the whole dialog.
    QObject::connect(fonts, &QDialog::finished, &dlg, &QDialog::done);

    QColor color = initial.Color.isValid() ? initial.Color : QColor(Qt::black);
    auto *row = new QHBoxLayout;
    auto *colorButton = new QPushButton(QStringLiteral("Colour..."), &dlg);
    auto *swatch = new QLabel(&dlg);
    swatch->setFixedSize(48, 20);
    swatch->setFrameShape(QFrame::Box);
    swatch->setAutoFillBackground(true);
    const auto showColor = [swatch, &color] {
        QPalette pal = swatch->palette();
        pal.setColor(QPalette::Window, color);
        swatch->setPalette(pal);
    };
    showColor();
    QObject::connect(colorButton, &QPushButton::clicked, &dlg, [&] {
        const QColor chosen = QColorDialog::getColor(color, &dlg);
        if (chosen.isValid()) {
            color = chosen;
            showColor();
        }
    });
    row->addWidget(colorButton);
    row->addWidget(swatch);
    row->addStretch();
    layout->addLayout(row);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(buttons);

    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return TFontChoice{fonts->currentFont(), color};
}

void TScriptedPrompts::ShowMessage(QWidget *, const QString &text, TMessageKind kind)
{
    Messages << text;
    MessageKinds << kind;
}

QString TScriptedPrompts::AskOpenFile(QWidget *, const TFileDialogRequest &request)
{
    AskedRequests << request;
    return OpenAnswers.isEmpty() ? QString() : OpenAnswers.takeFirst();
}

QStringList TScriptedPrompts::AskOpenFiles(QWidget *, const TFileDialogRequest &request)
{
    AskedRequests << request;
    return OpenAnswers.isEmpty() ? QStringList() : OpenAnswers.takeFirst().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString TScriptedPrompts::AskSaveFile(QWidget *, const TFileDialogRequest &request, int *chosenFilter)
{
    AskedRequests << request;
    if (WhileSaveDialogOpen)
        WhileSaveDialogOpen();
    const int filter = SaveFilterAnswers.isEmpty() ? 0 : SaveFilterAnswers.takeFirst();
    if (chosenFilter)
        *chosenFilter = filter;
    return SaveAnswers.isEmpty() ? QString() : SaveAnswers.takeFirst();
}

bool TScriptedPrompts::AskYesNo(QWidget *, const QString &text)
{
    Questions << text;
    return !YesNoAnswers.isEmpty() && YesNoAnswers.takeFirst();
}

std::optional<TFontChoice> TScriptedPrompts::AskFont(QWidget *, const TFontChoice &initial)
{
    AskedFonts << initial;
    return FontAnswer;
}

QString TScriptedPrompts::AskFolder(QWidget *, const QString &start)
{
    AskedFolders << start;
    return FolderAnswers.isEmpty() ? QString() : FolderAnswers.takeFirst();
}
