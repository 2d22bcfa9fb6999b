#pragma once
// Every modal question the program asks goes through this interface, so tests can
// answer from a script and never block on a modal window.
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

struct TFileDialogSpec {
    QString Filter;       // "Name|*.ext" as the program writes it
    QString DefaultExt;   // ".cvl", ".png" or empty
    QString InitialName;
};

class TPrompts {
public:
    virtual ~TPrompts() = default;
    virtual void ShowMessage(QWidget *parent, const QString &text) = 0;
    // Empty text when the user cancels.
    virtual QString AskOpenFile(QWidget *parent, const TFileDialogSpec &spec) = 0;
    virtual QString AskSaveFile(QWidget *parent, const TFileDialogSpec &spec) = 0;
    virtual std::optional<QFont> AskFont(QWidget *parent, const QFont &initial) = 0;
};

// Real dialogs.
class TQtPrompts final : public TPrompts {
public:
    void ShowMessage(QWidget *parent, const QString &text) override;
    QString AskOpenFile(QWidget *parent, const TFileDialogSpec &spec) override;
    QString AskSaveFile(QWidget *parent, const TFileDialogSpec &spec) override;
    std::optional<QFont> AskFont(QWidget *parent, const QFont &initial) override;
};

// Answers from queues and records every message; for tests.
class TScriptedPrompts final : public TPrompts {
public:
    QStringList Messages;
    QStringList OpenAnswers;
    QStringList SaveAnswers;
    std::optional<QFont> FontAnswer;
    QList<TFileDialogSpec> AskedSpecs;

    void ShowMessage(QWidget *parent, const QString &text) override;
    QString AskOpenFile(QWidget *parent, const TFileDialogSpec &spec) override;
    QString AskSaveFile(QWidget *parent, const TFileDialogSpec &spec) override;
    std::optional<QFont> AskFont(QWidget *parent, const QFont &initial) override;
};

// "Corvena Playlist .CVL|*.cvl" -> "Corvena Playlist .CVL (*.cvl)"
QString QtFilterFromPipeFilter(const QString &filter);
