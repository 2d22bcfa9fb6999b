// Media tools: screenshots, thumbnail sheet, file details, movie information, filters, zoom, save as.
#include "app/mainwindow.h"

#include <QAction>

#include "app/busycursor.h"
#include "dialogs/moviedlg.h"
#include "platform/prompts.h"
#include "ui_mainwindow.h"

void TForm1::BindTools()
{
    connect(ui->MenuItem46, &QAction::triggered, this, [this] { MenuItem46Click(); });
}

void TForm1::MenuItem46Click()
{
    TMovieDlg *dlg = FDialogs.MovieDlg;
    if (FCurrentFile.isEmpty() || !dlg)
        return;
    QString failure;
    bool known = false;
    {
        const TBusyCursor busy;
        known = dlg->LookupMovie(FCurrentFile, &failure);
    }
    if (known)
        ShowPlain(dlg);
    else
        FPrompts.ShowMessage(this, failure.isEmpty() ? QStringLiteral("Could not find information about this movie")
                                                     : failure);
}
