/*
 * Turns a tree of menus into a flat list of shortcuts, and shows such a list in two columns.
 * MenuKeyHelp walks the actions through CollectMenuKeys, which cleans the captions with
 * PlainCaption and joins them into a path. ShowKeys is independent of that walk: it replaces the
 * rows with whatever entries it is given, in their order.
 */
#include "dialogs/keysdlg.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A caption as read: no mnemonic marks, no trailing dots, no shortcut column.
QString PlainCaption(QString text)
{
    text = text.section(QLatin1Char('\t'), 0, 0);
    // An escaped && is parked as \x01 while the single marks are removed, then comes back as one
    // &: "&Cut && paste..." ends as "Cut & paste".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.trimmed();
}

// Appends to out in menu order, going down into each submenu where it stands. path holds the names
// of the menus passed on the way and is empty at the top level.
void CollectMenuKeys(const QList<QAction *> &actions, const QString &path, QVector<TKeyHelp> &out)
{
    for (const QAction *action : actions) {
        // Skipping a hidden submenu's action leaves out everything below it too.
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QString caption = PlainCaption(action->text());
        // A submenu's title may carry a value ("Delay: +100 ms"); its name is what comes before.
        const QString name = action->menu() ? caption.section(QLatin1Char(':'), 0, 0) : caption;
        const QString here = path.isEmpty() ? name : path + QStringLiteral(" \u203a ") + name;
        // A submenu adds only its contents; a shortcut on its own action is not listed.
        if (QMenu *menu = action->menu()) {
            CollectMenuKeys(menu->actions(), here, out);
            continue;
        }
        // The WidgetShortcut context is what marks a shortcut as shown only.
        if (action->shortcut().isEmpty() || action->shortcutContext() == Qt::WidgetShortcut)
            continue;
        QStringList keys;
        // Alternative keys of one action share a row, as in "Ctrl+O, F3".
        for (const QKeySequence &key : action->shortcuts())
            keys << key.toString(QKeySequence::NativeText);
        out.append({keys.join(QStringLiteral(", ")), here});
    }
}

} // namespace

QVector<TKeyHelp> MenuKeyHelp(const QList<QAction *> &actions)
{
    QVector<TKeyHelp> keys;
    CollectMenuKeys(actions, QString(), keys);
    return keys;
}

TKeysDlg::TKeysDlg(QWidget *parent)
    : QDialog(parent)
    , FList(new QTreeWidget(this))
{
    setWindowTitle(QStringLiteral("Keyboard shortcuts"));
    FList->setObjectName(QStringLiteral("keyList"));
    FList->setAccessibleName(QStringLiteral("Keyboard shortcuts"));
    FList->setColumnCount(2);
    FList->setHeaderLabels({QStringLiteral("Key"), QStringLiteral("Action")});
    FList->setRootIsDecorated(false);
    FList->setAlternatingRowColors(true);
    FList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FList);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(520, 480);
}

void TKeysDlg::ShowKeys(const QVector<TKeyHelp> &keys)
{
    // clear() deletes the old rows, and the tree takes ownership of each new one.
    FList->clear();
    for (const TKeyHelp &key : keys)
        FList->addTopLevelItem(new QTreeWidgetItem({key.Keys, key.Does}));
}
