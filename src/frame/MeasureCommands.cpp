#include "frame/MeasureCommands.h"

#include "frame/FormBildausschnitt.h"
#include "frame/OstraneForm.h"

void ConnectMeasureCommands(TFormBildausschnitt& w, TOstraneForm& frame)
{
    (void)w;
    (void)frame;
}

// Filled in with the measuring commands.
void TFormBildausschnitt::PrepareMesure() {}
void TFormBildausschnitt::MessureAndAddObjectFromGSC(int, int) {}
void TFormBildausschnitt::MessureAndAddObject(int Ref)
{
    MessureAndAddObjectFromGSC(Ref, 0);
}
void TFormBildausschnitt::SetRaDecFromRefStar() {}
void TFormBildausschnitt::CalculatePositions1Click() {}
