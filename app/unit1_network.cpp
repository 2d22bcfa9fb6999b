// Network sources: the URL and Youtube dialogs and yt-dlp.
#include "app/unit1.h"

#include "ui_unit1.h"

void TForm1::BindNetwork()
{
}
