// The image window's shared save dialog of derived files and the checks every
// derived-file command makes before it writes. No Qt.
#pragma once
#include "platform/Dialogs.h"

#include <string>
#include <vector>

// SaveDialog2 as the window creates it: "st7", "slim", st7/fit/txt filter.
kp::FileDialogRequest NewSaveDialog2();
// Default extension := the image's own; a FITS image: filter 2, "unnamed.fit".
void PrepareSaveDialog2(kp::FileDialogRequest& d, const std::string& imageFile);
// Runs the dialog; it keeps the name and folder chosen. False: cancelled.
bool RunSaveDialog2(kp::FileDialogRequest& d, std::string& chosen);
// True (after a message) when target is the file of an open image window.
bool RefuseOpenTarget(const std::string& target, const std::vector<std::string>& openFiles);
// False when the target exists and the overwrite question is cancelled.
bool ConfirmOverwrite(const std::string& target);
