#pragma once
// The program's forms against the recording fake libmpv, for tests of the main
// window's handlers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <source_location>

#include "app/appforms.h"
#include "platform/prompts.h"
#include "player/mpvplayer.h"
#include "testsupport.h"

struct FormTest : ::testing::Test {
    TFakeMpv fake;
    TScriptedPrompts prompts;
    TAppForms forms; // after the fake: the player lets go of it before it is unloaded
    QTemporaryDir noTools; // an empty program folder and search path: no yt-dlp

    void SetUp() override { Create(); }

    void Create(const QStringList &arguments = {})
    {
        forms = CreateAppForms(TMainWindowContext{prompts, fake.Path(), arguments, {}, 96});
        forms.MainWindow->SetYtDlpPlace(noTools.path(), {noTools.path()});
    }

    TMainWindow &Form() { return *forms.MainWindow; }
    const TMainWindowState &State() { return forms.MainWindow->State(); }
    TMPVPlayer &Mpv() { return *forms.MainWindow->Player(); }

    template <class T>
    T *Find(const char *name)
    {
        T *found = forms.MainWindow->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QStringList Loadfiles() const { return fake.CallsStartingWith(QStringLiteral("mpv_command(loadfile")); }

    // The player reports the item loaded with this duration (seconds; empty: none).
    void Loaded(const char *duration = "4", std::source_location where = std::source_location::current())
    {
        if (duration)
            fake.SetProperty("duration", duration);
        else
            fake.UnsetProperty("duration");
        // libmpv starts the entry before it loads it; the flag of an item's end is its own.
        fake.SetProperty("eof-reached", "no");
        fake.QueueEvent(MPV_EVENT_START_FILE);
        fake.QueueEvent(MPV_EVENT_FILE_LOADED);
        fake.Deliver(where);
    }
};

#include <QMouseEvent>
#include <QWidget>

// A mouse event at x (y = 1) in the widget's own coordinates, sent as the window system would.
inline void SendMouse(QWidget *widget, QEvent::Type type, int x, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF local(x, 1);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, local, widget->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// A designed control of a dialog, by its name.
template <class T>
T *Child(QWidget *form, const char *name)
{
    T *found = form->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}
