/*
 * Runs a save dialog until it gives a name that may be written or the user cancels. Execute asks
 * for a name, FilterExtension turns the filter entry chosen into an extension, and SaveTargetFor
 * adds it and tells whether a second question is due. The name agreed on stays in FileName and is
 * offered first by the next call.
 */
#include "tools/savedialog.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

#include "platform/prompts.h"
#include "tools/pathrules.h"

namespace {

// QFileInfo::exists follows links, so a link whose target is gone needs the second test to count
// as taken.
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

QString FilterExtension(const QString &filter, int entry, const QString &fallback)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Names lie at even places and patterns at odd ones: entry 1 of "A|*.a|B|*.b" gives 3.
    const qsizetype patterns = qsizetype(entry) * 2 + 1;
    if (entry < 0 || patterns >= parts.size())
        return fallback;
    const QString first = parts[patterns].section(QLatin1Char(';'), 0, 0).trimmed();
    if (!first.startsWith(QLatin1String("*.")))
        return fallback;
    const QString ext = first.mid(1);
    // A second dot or a wildcard sends "*.tar.gz" and "*.*" to the fallback.
    const bool plain = ext.size() > 1 && std::none_of(ext.cbegin() + 1, ext.cend(), [](QChar c) {
        return c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') || c == QLatin1Char('.');
    });
    return plain ? ext : fallback;
}

bool TSaveDialog::Execute(TPrompts &prompts, QWidget *parent)
{
    // Kept apart from FileName, so that a cancel after a No leaves the earlier choice alone.
    QString offered = FileName;
    for (;;) {
        int chosenFilter = 0;
        const QString typed = prompts.AskSaveFile(parent, TFileDialogRequest{Filter, DefaultExt, offered}, &chosenFilter);
        if (typed.isEmpty())
            return false;
        // The filter chosen decides what a bare name becomes (M3U or the program's own list).
        const TSaveTarget target =
            SaveTargetFor(typed, FilterExtension(Filter, chosenFilter, DefaultExt), &FileOrLinkExists);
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
