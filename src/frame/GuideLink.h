// The image window's links to outside programs: Guide through its slew
// files, and the hand-over of the image to the Charon start form.
#pragma once

class TFormBildausschnitt;
class TOstraneForm;

// Enables and connects the window's menu items of these commands.
void ConnectGuideCommands(TFormBildausschnitt& w, TOstraneForm& frame);
