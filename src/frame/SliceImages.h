// Slicing the images of the image list into common sub-frames: every image is
// cut into the same pieces of sky and each piece written as a new file. The
// geometry is TWorldRects'; the slices are written by TBildN. No Qt: the
// image window hands over its images, their sky models and its save dialog.
#pragma once
#include "files/BildN.h"
#include "platform/Dialogs.h"

#include <functional>
#include <string>
#include <vector>

class TOneStar;
class TWorldRects;

// The chosen name P split into B and X: X the extension (dot included), B the
// name without it.
void SliceBaseAndExt(const std::string& chosen, std::string& base, std::string& ext);
// Decimal digits of n (at least 1).
int DigitCount(int n);
// B + k (to the digits of n) + j (to the digits of m) + X.
std::string SliceName(const std::string& base, int k, int n, int j, int m, const std::string& ext);
// The note file's 55 bytes.
std::string SliceNoteBytes();

struct TSliceImage {
    TBildN* Bild = nullptr;
    const TOneStar* OneStar = nullptr;
};

struct TSliceCommand {
    bool PinPoint = false;                        // the window's "Target is PinPoint (mirror image)" mark
    int CCDHeight = 509;                          // of the window's own image
    std::string OwnFileName;                      // the window's own image file
    kp::FileDialogRequest* SaveDialog2 = nullptr; // the window's shared save dialog (kept)
    std::vector<TSliceImage> Images;              // the image list, in order
    TWorldRects* WorldRects = nullptr;
    // The Charon start form's list: emptied before the first slice, then
    // handed each slice just written (its image and file name).
    std::function<void()> ClearCharonList;
    std::function<void(TBildN&, const std::string&)> SliceWritten;
    std::vector<std::string> OpenFiles;             // files of the open image windows: never targets
};

// "Slice all images from image List  ": questions, note file, slices, "  Ready ".
void SliceallimagesfromimageList1Click(TSliceCommand& c);
