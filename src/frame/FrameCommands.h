// The frame's file commands other than opening images: the handlers of
// "Load Dark Line", "Load Flat Line", "Calibrate Image(s)", "Open last image
// from Quarnel" (and the speed button "QR") and "ShowFileInfo", over the
// frame's loader image, calibration lines and open dialog.
#pragma once
#include <string>

class TOstraneForm;

void LoadDarkLine1Click(TOstraneForm& frame);
void LoadFlatLine1Click(TOstraneForm& frame);
void CalibrateImages1Click(TOstraneForm& frame);
void OpenlastimagefromQuarnel1Click(TOstraneForm& frame);
// The image window's "Open t7t Info" command: nothing is opened.
void OpenInfoFile(TOstraneForm& frame, const std::string& path);

// Enables the frame's menu items and speed button of these commands and
// connects them to their handlers.
void ConnectFrameCommands(TOstraneForm& frame);
