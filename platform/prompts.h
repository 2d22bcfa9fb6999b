#pragma once
// Every modal question the program asks goes through this interface, so tests can
// answer from a script and never block on a modal window.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

struct TFileDialogRequest {
    QString Filter;       // "Name|*.ext" as the program writes it
    QString DefaultExt;   // ".cvl", ".png" or empty
    QString InitialName;
    QString Folder{};     // where the dialog starts; empty: the platform's choice
};

// A font with its colour, as the font dialog chooses them.
struct TFontChoice {
    QFont Font;
    QColor Color;
};

// What a message box reports; it picks the box's standard icon.
enum class TMessageKind { Information, Warning, Error };

class TPrompts {
public:
    virtual ~TPrompts() = default;
    virtual void ShowMessage(QWidget *parent, const QString &text, TMessageKind kind) = 0;
    // Every message the program shows so far reports something that went wrong.
    void ShowMessage(QWidget *parent, const QString &text) { ShowMessage(parent, text, TMessageKind::Warning); }
    // Empty text when the user cancels.
    virtual QString AskOpenFile(QWidget *parent, const TFileDialogRequest &request) = 0;
    // Several files at once, in the order the dialog gives them; empty when the user cancels.
    virtual QStringList AskOpenFiles(QWidget *parent, const TFileDialogRequest &request) = 0;
    // The name as the user typed it: the request's default extension is not added, so
    // the caller can ask about replacing the file that the extension makes of it (a
    // desktop's own dialog asks only about the typed name). chosenFilter, when given,
    // gets the entry of request.Filter the user had chosen (0: the first).
    virtual QString AskSaveFile(QWidget *parent, const TFileDialogRequest &request, int *chosenFilter = nullptr) = 0;
    // A question answered Yes or No; No is the default button.
    virtual bool AskYesNo(QWidget *parent, const QString &text) = 0;
    // nullopt when the user cancels.
    virtual std::optional<TFontChoice> AskFont(QWidget *parent, const TFontChoice &initial) = 0;
    // A folder, starting at start (empty: the platform's choice); empty when the user cancels.
    virtual QString AskFolder(QWidget *parent, const QString &start) = 0;
};

// Real dialogs.
class TQtPrompts final : public TPrompts {
public:
    using TPrompts::ShowMessage;
    void ShowMessage(QWidget *parent, const QString &text, TMessageKind kind) override;
    QString AskOpenFile(QWidget *parent, const TFileDialogRequest &request) override;
    QStringList AskOpenFiles(QWidget *parent, const TFileDialogRequest &request) override;
    QString AskSaveFile(QWidget *parent, const TFileDialogRequest &request, int *chosenFilter = nullptr) override;
    bool AskYesNo(QWidget *parent, const QString &text) override;
    std::optional<TFontChoice> AskFont(QWidget *parent, const TFontChoice &initial) override;
    QString AskFolder(QWidget *parent, const QString &start) override;
};

// Answers from queues and records every message; for tests.
class TScriptedPrompts final : public TPrompts {
public:
    QStringList Messages;
    QStringList OpenAnswers; // AskOpenFiles takes one answer too: its files on lines of their own
    QStringList SaveAnswers;
    QList<int> SaveFilterAnswers; // the filter entry chosen with each save answer; an empty queue: the first
    // Runs while each save dialog is "open", before its answer is taken: what the
    // program does meanwhile (an item ending, the next one opening).
    std::function<void()> WhileSaveDialogOpen;
    QStringList Questions;     // every yes/no question asked
    QList<bool> YesNoAnswers;  // an empty queue answers No
    std::optional<TFontChoice> FontAnswer;
    QList<TFontChoice> AskedFonts; // the starting choice of each font dialog
    QList<TFileDialogRequest> AskedRequests;
    QList<TMessageKind> MessageKinds; // the kind of each of Messages
    QStringList FolderAnswers;        // an empty queue cancels
    QStringList AskedFolders;         // where each folder dialog started

    using TPrompts::ShowMessage;
    void ShowMessage(QWidget *parent, const QString &text, TMessageKind kind) override;
    QString AskOpenFile(QWidget *parent, const TFileDialogRequest &request) override;
    QStringList AskOpenFiles(QWidget *parent, const TFileDialogRequest &request) override;
    QString AskSaveFile(QWidget *parent, const TFileDialogRequest &request, int *chosenFilter = nullptr) override;
    bool AskYesNo(QWidget *parent, const QString &text) override;
    std::optional<TFontChoice> AskFont(QWidget *parent, const TFontChoice &initial) override;
    QString AskFolder(QWidget *parent, const QString &start) override;
};

// "Corvena Playlist .CVL|*.cvl" -> "Corvena Playlist .CVL (*.cvl)"
QString QtFilterFromPipeFilter(const QString &filter);
