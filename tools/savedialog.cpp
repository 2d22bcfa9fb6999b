#include "tools/savedialog.h"

#include <QFileInfo>

#include "platform/prompts.h"
#include "tools/pathrules.h"

namespace {

bool FileOrLinkExists(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

} // namespace

TSaveTarget SaveTargetFor(const QString &typed, const QString &defaultExt,
                          const std::function<bool(const QString &)> &exists)
{
    TSaveTarget target{WithDefaultExtension(typed, defaultExt), false};
    target.AskToReplace = target.FileName != typed && exists(target.FileName);
    return target;
}

QString ReplaceQuestion(const QString &path)
{
    return QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName());
}

bool TSaveDialog::Execute(TPrompts &prompts, QWidget *parent)
{
    QString offered = FileName;
    for (;;) {
        const QString typed = prompts.AskSaveFile(parent, TFileDialogRequest{Filter, DefaultExt, offered});
        if (typed.isEmpty())
            return false;
        const TSaveTarget target = SaveTargetFor(typed, DefaultExt, &FileOrLinkExists);
        if (!target.AskToReplace || prompts.AskYesNo(parent, ReplaceQuestion(target.FileName))) {
            FileName = target.FileName;
            return true;
        }
        offered = target.FileName; // as a dialog's own question does, No goes back to it
    }
}

TSaveDialog PngSaveDialog()
{
    return TSaveDialog{QStringLiteral("PNG Image|*.png"), QStringLiteral(".png"), QString()};
}
