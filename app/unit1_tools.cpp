// Media tools: screenshots, thumbnail sheet, file details, movie information, filters, zoom, save as.
#include "app/unit1.h"

#include "ui_unit1.h"

void TForm1::BindTools()
{
}
