// The image window's commands for astrometry settings, reference-star files and the list commands.
#pragma once
#include "platform/Dialogs.h"

#include <QObject>

class TFormBildausschnitt;
class TOstraneForm;

// The window's dialogs of the settings (.in1) and reference-star (.bin)
// files beside the image; they keep the name chosen last.
class TWindowSettingsFiles : public QObject {
    Q_OBJECT
public:
    explicit TWindowSettingsFiles(QObject* parent);
    kp::FileDialogRequest SaveDialogRefStars;
    kp::FileDialogRequest OpenDialogRefStars;
    kp::FileDialogRequest SaveDialogSettings;
    kp::FileDialogRequest OpenDialogSettings;
};

// Enables and connects the window's menu items of these commands.
void ConnectSettingsCommands(TFormBildausschnitt& w, TOstraneForm& frame);
