// The program's file dialogs as Qt's own dialog shows them (the one a bare X session
// gets): none of them deletes anything, and only a save dialog makes a folder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "platform/prompts.h"
#include "testsupport.h"

namespace {

// The dialog's list, as the user sees it (list or detail view).
QAbstractItemView *ShownView(QFileDialog *dlg)
{
    for (const char *name : {"listView", "treeView"})
        if (auto *view = dlg->findChild<QAbstractItemView *>(QString::fromLatin1(name)); view && view->isVisible())
            return view;
    return nullptr;
}

QModelIndex RowNamed(QAbstractItemView *view, const QString &name)
{
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
        if (const QModelIndex index = model->index(row, 0, view->rootIndex()); index.data().toString() == name)
            return index;
    return {};
}

} // namespace

// A user selects a folder, presses Delete, picks Delete from the context menu and says
// Yes to every question: the folder and what is in it stay.
TEST(FileDialogs, NoDialogDeletesAndOnlyASaveDialogMakesAFolder)
{
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs); // the offscreen platform has none anyway
    const struct {
        const char *name;
        std::function<void(TQtPrompts &, const QString &)> ask;
        bool makesFolders;
    } cases[] = {
        {"open a file", [](TQtPrompts &p, const QString &at) { p.AskOpenFile(nullptr, {{}, {}, {}, at}); }, false},
        {"open files", [](TQtPrompts &p, const QString &at) { p.AskOpenFiles(nullptr, {{}, {}, {}, at}); }, false},
        {"choose a folder", [](TQtPrompts &p, const QString &at) { p.AskFolder(nullptr, at); }, false},
        {"save", [](TQtPrompts &p, const QString &at) { p.AskSaveFile(nullptr, {{}, {}, {}, at}); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("victim/inner")));
        QFile kept(dir.filePath(QStringLiteral("victim/kept.txt")));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.close();

        QStringList questions;
        QTimer answerer; // says Yes to any question, also while the user's press waits for it
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                questions << box->text();
                if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->accept();
            }
        });
        bool pressed = false;
        QElapsedTimer since;
        since.start();
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            if (!pressed && since.hasExpired(20000)) { // the folder never came up: give up
                dlg->reject();
                return;
            }
            if (pressed) {
                auto *newFolder = dlg->findChild<QAbstractButton *>(QStringLiteral("newFolderButton"));
                EXPECT_NE(newFolder, nullptr);
                if (newFolder && newFolder->isEnabled())
                    newFolder->click();
                dlg->reject();
                return;
            }
            QAbstractItemView *view = ShownView(dlg);
            const QModelIndex victim = view ? RowNamed(view, QStringLiteral("victim")) : QModelIndex();
            if (!victim.isValid())
                return; // the folder is still being read
            pressed = true;
            view->setCurrentIndex(victim);
            view->selectionModel()->select(victim, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            dlg->activateWindow();
            view->setFocus();
            QTest::keyClick(view, Qt::Key_Delete);
            // The context menu's entry, enabled as the menu enables it, where the menu shows it.
            if (auto *remove = dlg->findChild<QAction *>(QStringLiteral("qt_delete_action")); remove && remove->isVisible()) {
                remove->setEnabled(true);
                remove->trigger();
            }
        });
        answerer.start(20);
        user.start(20);
        TQtPrompts prompts;
        c.ask(prompts, dir.path());
        user.stop();
        answerer.stop();

        EXPECT_TRUE(pressed);
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("victim/inner")))) << questions.join('\n').toStdString();
        EXPECT_TRUE(QFileInfo::exists(kept.fileName())) << questions.join('\n').toStdString();
        const QStringList folders = c.makesFolders ? QStringList{"New Folder", "victim"} : QStringList{"victim"};
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), folders);
    }
}
