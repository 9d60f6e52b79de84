// The image window's commands for catalogue reference stars and stars by catalogue number.
#pragma once

class TFormBildausschnitt;
class TOstraneForm;

// Enables and connects the window's menu items of these commands.
void ConnectCatalogueCommands(TFormBildausschnitt& w, TOstraneForm& frame);
