// Opening media: the one routine through which every item is opened.
#include "app/unit1.h"

#include "player/mpvplayer.h"
#include "ui_unit1.h"

void TForm1::BindOpening()
{
}

void TForm1::PlayItem(const QString &item, const QString &resolvedLink)
{
    // Minimal form: remember the item as given and hand the player what to open.
    FCurrentFile = item;
    mpv->OpenMedia(resolvedLink.isEmpty() ? item : resolvedLink);
}
