// The image window's commands for measuring at the cursor, identifying and deleting stars, centre and mid-exposure
// time, Calculate Positions.
#pragma once
#include "astrometry/HandMeasure.h"

class TFormBildausschnitt;
class TFoto;
class TOstraneForm;

// A full star list is said before anything is measured or asked: true after
// that message.
bool StarListFull(const TFoto& foto);

// The window's band as it is shown, with the pixels actually read.
TShownBand ShownBand(const TFormBildausschnitt& w);

// Enables and connects the window's menu items of these commands.
void ConnectMeasureCommands(TFormBildausschnitt& w, TOstraneForm& frame);
