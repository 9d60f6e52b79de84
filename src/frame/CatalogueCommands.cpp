#include "frame/CatalogueCommands.h"

#include "frame/FormBildausschnitt.h"
#include "frame/OstraneForm.h"

void ConnectCatalogueCommands(TFormBildausschnitt& w, TOstraneForm& frame)
{
    (void)w;
    (void)frame;
}
