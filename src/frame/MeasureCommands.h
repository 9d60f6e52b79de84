// The image window's commands for measuring at the cursor, identifying and deleting stars, centre and mid-exposure
// time, Calculate Positions.
#pragma once
#include "astrometry/HandMeasure.h"

class TFormBildausschnitt;
class TFoto;
class TOstraneForm;

// The window's star list takes the "Max number of reference stars" setting
// as it stands now; every command that adds a star takes it first, so that a
// raised setting holds at once and not only after a catalogue run.
void TakeStarListLimit(TFormBildausschnitt& w);
// A full star list is said before anything is measured or asked: true after
// that message. The limit is taken first.
bool StarListFull(TFormBildausschnitt& w);

// The window's band as it is shown, with the pixels actually read.
TShownBand ShownBand(const TFormBildausschnitt& w);

// Enables and connects the window's menu items of these commands.
void ConnectMeasureCommands(TFormBildausschnitt& w, TOstraneForm& frame);
