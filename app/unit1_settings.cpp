// Settings: config.ini is read at the first showing and written at close.
#include "app/unit1.h"

#include "ui_unit1.h"

void TForm1::BindSettings()
{
}

void TForm1::LoadSettings()
{
}

void TForm1::SaveSettings()
{
}
