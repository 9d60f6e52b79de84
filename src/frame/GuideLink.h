// The image window's commands for the link to Guide through its slew files.
#pragma once

class TFormBildausschnitt;
class TOstraneForm;

// Enables and connects the window's menu items of these commands.
void ConnectGuideCommands(TFormBildausschnitt& w, TOstraneForm& frame);
