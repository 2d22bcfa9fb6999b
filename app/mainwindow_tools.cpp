// Media tools: screenshots, thumbnail sheet, file details, movie information, filters, zoom, save as.
#include "app/mainwindow.h"

#include "ui_mainwindow.h"

void TForm1::BindTools()
{
}
