/*
 * Puts a barrier around Qt's event delivery: notify runs through RunGuarded, which passes a caught
 * exception to ShowException, and that takes its wording from ExceptionText.
 */
#include "app/application.h"

#include "platform/prompts.h"

QString ExceptionText(std::exception_ptr error)
{
    try {
        // A null error throws nothing and ends at the generic line, as does an empty what().
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        if (!text.isEmpty())
            return text;
    } catch (...) {
    }
    return QStringLiteral("An unexpected error ended the command.");
}

void ShowException(TPrompts &prompts, std::exception_ptr error)
{
    prompts.ShowMessage(QApplication::activeWindow(), ExceptionText(error), TMessageKind::Error);
}

// Held by reference, so prompts must outlive the application object.
TApplication::TApplication(int &argc, char **argv, TPrompts &prompts)
    : QApplication(argc, argv)
    , FPrompts(prompts)
{
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    // Qt cannot unwind through its event dispatch: catch here, report, go on.
    return RunGuarded(FPrompts, [&] { return QApplication::notify(receiver, event); });
}
