// The crop dialog's checks and texts. No Qt.
#pragma once
#include "files/BildN.h"

#include <string>

// Brings the rectangle inside an image of W x H and into order: a far side
// beyond the image becomes the edge (Right, Bottom) or 0 (Left, Top), Right and
// Bottom at least 1, reversed sides exchanged. 1 when nothing had to change,
// else 0 with r corrected. An empty part (Left = Right) passes.
int CheckCropRect(TRect& r, int W, int H);

// The rectangle of the four edits' texts; text that is no integer gives 0
// (Top, Left) or the image's size (Right, Bottom).
TRect CropEditsRect(const std::string& top, const std::string& left, const std::string& right,
                    const std::string& bottom, int imageWidth, int imageHeight);

// The title of the confirmation before a part is written.
std::string CropConfirmTitle(const TRect& r);

// The screen band and the selection on it, in image coordinates. selection is
// in band pixels as dragged; tooSmall: nothing selected.
TRect ScreenRectOf(int firstLine, int bandWidth, int bandHeight);
TRect ScreenSelRectOf(int firstLine, const TRect& selection, bool tooSmall, const TRect& screen);
