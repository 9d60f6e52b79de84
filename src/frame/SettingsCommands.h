// The image window's commands for astrometry settings, reference-star files and the list commands.
#pragma once

class TFormBildausschnitt;
class TOstraneForm;

// Enables and connects the window's menu items of these commands.
void ConnectSettingsCommands(TFormBildausschnitt& w, TOstraneForm& frame);
