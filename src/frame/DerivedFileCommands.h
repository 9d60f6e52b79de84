// The image window's commands that write derived image files (parts,
// calibration lines, corrected and enlarged copies, slices) and the crop
// corner commands, as free functions on the window. ConnectOutputCommands
// enables and connects their menu items and those of the picture output.
#pragma once
#include "astrometry/WorldRects.h"
#include "platform/Dialogs.h"

#include <QObject>

#include <string>
#include <vector>

class TFormBildausschnitt;
class TOstraneForm;

// What a window keeps for its output commands: its save dialogs, which keep
// whatever the last use left.
class TWindowOutput : public QObject {
public:
    TWindowOutput(TFormBildausschnitt& window, TOstraneForm& frame);
    TFormBildausschnitt& Window;
    TOstraneForm& Frame;
    kp::FileDialogRequest SaveDialog1; // screen BMP
    kp::FileDialogRequest SaveDialog2; // derived image files
    kp::FileDialogRequest SaveDialog6; // picture export
};
// null before ConnectOutputCommands ran on the window.
TWindowOutput* WindowOutput(TFormBildausschnitt& window);

// What the frame keeps for slicing: the sub-frames, kept from run to run.
class TFrameSlicing : public QObject {
public:
    explicit TFrameSlicing(QObject* parent);
    TWorldRects WorldRects;
};
TFrameSlicing& FrameSlicing(TOstraneForm& frame);

void ConnectOutputCommands(TFormBildausschnitt& window, TOstraneForm& frame);

// The files of the frame's open image windows.
std::vector<std::string> OpenImageFiles(TOstraneForm& frame);

void Startposcrop1Click(TFormBildausschnitt& w);
void Endposcrop1Click(TFormBildausschnitt& w);
void TargetisPinPoint1Click(TFormBildausschnitt& w);
bool PinPointChecked(TFormBildausschnitt& w);
void SavepartofimageasST7file1Click(TFormBildausschnitt& w);
void SavepartasSt7file1Click(TFormBildausschnitt& w);
void SavepartofscreenasST7file1Click(TFormBildausschnitt& w);
void Save3xenlargedimage1Click(TFormBildausschnitt& w);
void Caluclateandsavedarklineformdarkframe1Click(TFormBildausschnitt& w);
void Calculateandsaveflatlineformflatframe1Click(TFormBildausschnitt& w);
void Getadarklinecorrectedimage1Click(TFormBildausschnitt& w);
void Getaflatlinecorrectedimage1Click(TFormBildausschnitt& w);
void Getadarkandflatlinecorrectedimage1Click(TFormBildausschnitt& w);
void SliceallimagesfromimageList1Click(TFormBildausschnitt& w);
