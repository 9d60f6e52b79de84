#include "frame/StarMarks.h"

#include "frame/FormBildausschnitt.h"
#include "frame/OstraneForm.h"

void ConnectStarMarks(TFormBildausschnitt& w, TOstraneForm& frame)
{
    (void)w;
    (void)frame;
}

// Filled in with the star marks.
void TFormBildausschnitt::DrawCross(int, int, int, uint32_t) {}
void TFormBildausschnitt::DrawMark(int x, int y)
{
    DrawCross(x, y, 15, 255);
}
void TFormBildausschnitt::DrawBox(int, int, int, uint32_t) {}
