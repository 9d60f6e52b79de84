#include "frame/GuideLink.h"

#include "frame/FormBildausschnitt.h"
#include "frame/OstraneForm.h"

void ConnectGuideCommands(TFormBildausschnitt& w, TOstraneForm& frame)
{
    (void)w;
    (void)frame;
}
