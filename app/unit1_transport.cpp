// Transport and time: play, pause, stop, jumps, speed, volume, seek bar and time labels.
#include "app/unit1.h"

#include "ui_unit1.h"

void TForm1::BindTransport()
{
}

void TForm1::UpdatePlayButtons()
{
    // Filled in with the transport controls.
}
