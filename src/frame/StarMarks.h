// The image window's commands for star marks on the picture and the built-in test cases.
#pragma once

class TFormBildausschnitt;
class TOstraneForm;

// Enables and connects the window's menu items of these commands.
void ConnectStarMarks(TFormBildausschnitt& w, TOstraneForm& frame);
