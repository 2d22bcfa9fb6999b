#pragma once
// The application object: an exception that escapes an event handler is shown to the
// user as a message and ends only the command that raised it.
#include <QApplication>
#include <QString>

#include <exception>
#include <utility>

class TPrompts;

// The text shown for an exception: what() of a standard exception, otherwise a
// generic line.
QString ExceptionText(std::exception_ptr error);

// Shows the exception's text through prompts, over the active window.
void ShowException(TPrompts &prompts, std::exception_ptr error);

// Runs handler(); when it throws, shows the exception through prompts and returns false.
template <class F>
bool RunGuarded(TPrompts &prompts, F &&handler)
{
    try {
        return std::forward<F>(handler)();
    } catch (...) {
        ShowException(prompts, std::current_exception());
        return false;
    }
}

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv, TPrompts &prompts);
    bool notify(QObject *receiver, QEvent *event) override;

private:
    TPrompts &FPrompts;
};
