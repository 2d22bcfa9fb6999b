// Video output: what the window does when the player cannot draw the picture.
#include "app/mainwindow.h"

#include <QStatusBar>

#include "player/mpvplayer.h"
#include "ui_mainwindow.h"

namespace {
const char *const kNoPictureText = "No picture can be drawn: the OpenGL video output could not start";
} // namespace

void TForm1::BindVideoOutput()
{
    mpv->OnRenderFailed = [this](QObject *) { mpvRenderFailed(); };
}

void TForm1::mpvRenderFailed()
{
    ui->StatusBar1->showMessage(QString::fromUtf8(kNoPictureText));
}
