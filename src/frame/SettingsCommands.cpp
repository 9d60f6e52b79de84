#include "frame/SettingsCommands.h"

#include "frame/FormBildausschnitt.h"
#include "frame/OstraneForm.h"

void ConnectSettingsCommands(TFormBildausschnitt& w, TOstraneForm& frame)
{
    (void)w;
    (void)frame;
}
