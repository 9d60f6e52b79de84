/*
 * Computes crop rectangles in image coordinates, with Right and Bottom exclusive. Texts become a
 * rectangle in CropEditsRect, which CheckCropRect then corrects in place, while the two screen
 * functions turn band positions into image lines.
 */
#include "frame/CropLogic.h"

#include "platform/NumText.h"

#include <utility>

namespace {

// Left and Top beyond the image fall back to 0, not to the edge, so the part does not shrink to
// nothing there: Left 1200 in a width of 1000 gives 0, Right 1200 gives 1000.
void Limit(TRect& r, int W, int H)
{
    if (r.Left > W)
        r.Left = 0;
    if (r.Right > W)
        r.Right = W;
    if (r.Top > H)
        r.Top = 0;
    if (r.Bottom > H)
        r.Bottom = H;
    if (r.Left < 0)
        r.Left = 0;
    if (r.Right < 1)
        r.Right = 1;
    if (r.Top < 0)
        r.Top = 0;
    if (r.Bottom < 1)
        r.Bottom = 1;
}

} // namespace

int CheckCropRect(TRect& r, int W, int H)
{
    const TRect before = r;
    Limit(r, W, H);
    // Exchanging counts as a correction too: Left 500 and Right 200 become 200 and 500, and the
    // result is 0.
    if (r.Left > r.Right)
        std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom)
        std::swap(r.Top, r.Bottom);
    Limit(r, W, H);
    return r == before ? 1 : 0;
}

TRect CropEditsRect(const std::string& top, const std::string& left, const std::string& right,
                    const std::string& bottom, int imageWidth, int imageHeight)
{
    return TRect(kp::StrToIntDef(left, 0), kp::StrToIntDef(top, 0), kp::StrToIntDef(right, imageWidth),
                 kp::StrToIntDef(bottom, imageHeight));
}

std::string CropConfirmTitle(const TRect& r)
{
    return "FirstLine" + kp::IntToStr(r.Top) + " LastLine < " + kp::IntToStr(r.Bottom) + " First column" +
           kp::IntToStr(r.Left) + "Last column < " + kp::IntToStr(r.Right);
}

TRect ScreenRectOf(int firstLine, int bandWidth, int bandHeight)
{
    return TRect(0, firstLine, bandWidth, firstLine + bandHeight);
}

TRect ScreenSelRectOf(int firstLine, const TRect& selection, bool tooSmall, const TRect& screen)
{
    if (tooSmall)
        return screen;
    // Only lines are shifted, as the band starts at column 0: Top 10 with firstLine 2000 gives
    // 2010.
    return TRect(selection.Left, selection.Top + firstLine, selection.Right, selection.Bottom + firstLine);
}
