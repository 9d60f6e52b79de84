// The image window's commands for measuring at the cursor, identifying and deleting stars, centre and mid-exposure time, Calculate Positions.
#pragma once

class TFormBildausschnitt;
class TOstraneForm;

// Enables and connects the window's menu items of these commands.
void ConnectMeasureCommands(TFormBildausschnitt& w, TOstraneForm& frame);
