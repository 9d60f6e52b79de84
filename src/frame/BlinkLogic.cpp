/*
 * Works out the numbers behind blinking: which image follows, when offsets hold the stepping,
 * timer rates, the texts, and the byte loops that copy index rows and fill colour channels. The
 * functions keep no state, so each result depends on the arguments alone. The frequency check runs
 * before the interval's division, which therefore never meets zero.
 */
#include "frame/BlinkLogic.h"

#include "platform/NumText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int BlinkNextIndex(int current, int count)
{
    if (count <= 0)
        return -1;
    const int next = (current + 1) % count;
    // The remainder keeps the sign of its left side, so a current below -1 would give a negative
    // index. With 5 images, 4 wraps to 0.
    return next < 0 ? 0 : next;
}

bool BlinkShiftHolds(long double currentShiftX, long double blinkShift)
{
    return currentShiftX > BlinkShiftLimit || currentShiftX < -BlinkShiftLimit || blinkShift > BlinkShiftLimit ||
           blinkShift < -BlinkShiftLimit;
}

int BlinkPixels(long double v)
{
    // NaN fails every comparison, so the clamp would let it through to an undefined cast.
    if (std::isnan(v))
        return 0;
    constexpr long double limit = 1e6L;
    return static_cast<int>(std::trunc(std::clamp(v, -limit, limit)));
}

bool BlinkFrequencyValid(long double frequency)
{
    return std::isfinite(frequency) && frequency > 0 && frequency <= 1000;
}

int BlinkInterval(long double frequency)
{
    if (!BlinkFrequencyValid(frequency))
        return 0; // a timer with interval 0 never fires
    // 3.3 Hz gives 303 ms; the highest rate, 1000 Hz, gives 1 ms.
    return static_cast<int>(std::trunc(1000 / frequency));
}

std::optional<long double> BlinkMeasuredFrequency(int ticks, long double seconds)
{
    // The negated test also turns away NaN seconds.
    if (ticks <= 0 || !(seconds > 0))
        return std::nullopt;
    return static_cast<long double>(ticks) / seconds;
}

std::string BlinkReadOut(int x, int y, int xPos, int yPos, int index, const std::string& fileName)
{
    using kp::IntToStr;
    return "Blink    X" + IntToStr(x) + "  Y" + IntToStr(y) + "    XPos " + IntToStr(xPos) + "    YPos " +
           IntToStr(yPos) + " Number of Image " + IntToStr(index) + " File Name " + fileName;
}

std::string BlinkHelpText()
{
    const std::string b16(16, ' ');
    return " Help: \n" + b16 + "In every Image a Reference star must be chosen by it's GSC number.\n" + b16 +
           "(must be don in the main window) \n" + b16 + " The images must be added to the syncronisized images.\n" +
           b16 + "in this Window the images can be blinked \n" + b16 +
           "to find the position of an object, press the left mouse button \n" + b16 +
           "XPos,YPos for the current image is shown \n" + b16 +
           "to view the next image press shift + left mouse button \n" + b16;
}

void BlitIndices(uint8_t* dst, int dstWidth, int dstHeight, long dstStride, const uint8_t* src, int srcWidth,
                 int srcHeight, long srcStride, int dx, int dy)
{
    // Computed in 64 bits: offsets may be up to +-1e6 and sizes up to 16000.
    const int64_t x0 = std::max<int64_t>(0, dx), x1 = std::min<int64_t>(dstWidth, int64_t(dx) + srcWidth);
    const int64_t y0 = std::max<int64_t>(0, dy), y1 = std::min<int64_t>(dstHeight, int64_t(dy) + srcHeight);
    if (x0 >= x1 || y0 >= y1)
        return;
    // With dx = -10, x0 is 0 and reading starts at source column 10.
    for (int64_t y = y0; y < y1; ++y)
        std::memcpy(dst + y * dstStride + x0, src + (y - dy) * srcStride + (x0 - dx), static_cast<size_t>(x1 - x0));
}

void SetFalseColorChannel(uint32_t* row, const uint8_t* values, int width, int image)
{
    const int shift = image == 0 ? 0 : image == 1 ? 8 : 16; // blue, green, red
    const uint32_t mask = ~(0xFFu << shift);
    for (int x = 0; x < width; ++x) {
        const uint32_t v = std::min<uint32_t>(values[x], 240);
        // Clearing just this channel lets the three images come in any order; 255 for image 1 is
        // stored as 0x00F000.
        row[x] = (row[x] & mask) | (v << shift) | 0xFF000000u;
    }
}
