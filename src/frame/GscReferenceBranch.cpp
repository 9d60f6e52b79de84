// The reference-star branch of measuring at the cursor: a star whose GSC
// number the user types. Filled in with the catalogue commands.
#include "frame/FormBildausschnitt.h"

void TFormBildausschnitt::MessureAndAddGSCRefStar(long double X, long double Y, long double I)
{
    AddGSCReferenceStarAt(X, Y, I);
}
