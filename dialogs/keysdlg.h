#pragma once
// Help › Keyboard shortcuts: every key the program answers, listed from the key table
// and the menus' own shortcuts, so the list cannot drift from what the keys do.
#include <QDialog>
#include <QList>
#include <QVector>

#include "common/keytable.h"

class QAction;
class QTreeWidget;

// The shortcuts of menu items, found through the menus under actions (a menu bar's),
// each with its menu path ("Video › Go to time"). Shortcuts that are only shown in a
// menu (their key is answered by the key table) are left out.
QVector<TKeyHelp> MenuKeyHelp(const QList<QAction *> &actions);

class TKeysDlg : public QDialog {
    Q_OBJECT
public:
    explicit TKeysDlg(QWidget *parent = nullptr);
    void ShowKeys(const QVector<TKeyHelp> &keys);

private:
    QTreeWidget *FList;
};
