// Window modes and input: fullscreen, fit to video, the panel layout, keys and paste.
#include "app/unit1.h"

#include "ui_unit1.h"

void TForm1::BindWindow()
{
}

void TForm1::FitWindowToVideo()
{
}

void TForm1::EnterFullscreen()
{
}

void TForm1::LeaveFullscreen()
{
}

void TForm1::ToggleFullscreen()
{
}
