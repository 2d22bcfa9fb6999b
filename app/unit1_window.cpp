// Window modes and input: fullscreen, fit to video, the panel layout, keys and paste.
#include "app/unit1.h"

#include "ui_unit1.h"

void TForm1::BindWindow()
{
}
