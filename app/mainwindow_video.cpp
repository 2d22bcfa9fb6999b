// Video output: what the window does when the player cannot draw the picture.
#include "app/mainwindow.h"

#include <QStatusBar>

#include "player/mpvplayer.h"
#include "ui_mainwindow.h"

namespace {
const char *const kNoPictureText = "No picture can be drawn: the OpenGL video output could not start";
} // namespace

// Log messages and output changes both feed FOutputLearner. Video and audio reconfiguration share
// one handler, which reads both outputs each time, so either event delivers the current pair.
void TMainWindow::BindVideoOutput()
{
    mpv->OnRenderFailed = [this](QObject *) { mpvRenderFailed(); };
    mpv->OnLogMessage = [this](QObject *, const QString &prefix, const QString &, const QString &text) {
        FOutputLearner.SawLogMessage(prefix, text);
    };
    mpv->OnVideoReconfig = [this](QObject *) { mpvOutputsChanged(); };
    mpv->OnAudioReconfig = [this](QObject *) { mpvOutputsChanged(); };
}

void TMainWindow::mpvOutputsChanged()
{
    FOutputLearner.SawOutputs(mpv->GetPropertyString("current-vo"), mpv->GetPropertyString("current-ao"));
}

void TMainWindow::mpvRenderFailed()
{
    // Without a timeout the message stays until another replaces it or it is cleared.
    ui->statusBar->showMessage(QString::fromUtf8(kNoPictureText));
}
