// Playlist: the grid beside the video, adding items and advancing by loop mode.
#include "app/unit1.h"

#include "ui_unit1.h"

void TForm1::BindPlaylist()
{
}

void TForm1::AddToPlaylist(const QString &item, bool showGrid)
{
    Q_UNUSED(item);
    Q_UNUSED(showGrid);
}
