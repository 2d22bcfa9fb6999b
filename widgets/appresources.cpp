#include "widgets/appresources.h"

#include <QtGlobal>

void InitAppResources()
{
    // Registering again is harmless: Qt ignores a resource tree it already has.
    Q_INIT_RESOURCE(resources);
}
