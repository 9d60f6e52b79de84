// The blink window's arithmetic, without widgets: stepping through the image
// list, offsets and rates, copying 8-bit pictures by palette index, and the
// false-colour composition.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The next position after current in a list of count images; -1 for an empty list.
int BlinkNextIndex(int current, int count);

// Offsets beyond this (either way) hold the blink: the image does not advance.
constexpr long double BlinkShiftLimit = 3000;
bool BlinkShiftHolds(long double currentShiftX, long double blinkShift);

// trunc(v) as a pixel offset: NaN gives 0, and values far outside any picture
// are held at +-1e6, so the conversion is always defined.
int BlinkPixels(long double v);

// The timer interval of a frequency in Hz: trunc(1000 / f) ms.
int BlinkInterval(long double frequency);
// A frequency the timer can run at: above 0, finite, and at most 1000 Hz (the
// interval would be 0 ms beyond that).
bool BlinkFrequencyValid(long double frequency);
constexpr const char* BlinkFrequencyRefused = " The frequency must be above 0 and at most 1000 Hz ";

// Ticks per second over the seconds since the first tick; none before a tick
// or when no time has passed.
std::optional<long double> BlinkMeasuredFrequency(int ticks, long double seconds);

// The caption read-out of the cursor position.
std::string BlinkReadOut(int x, int y, int xPos, int yPos, int index, const std::string& fileName);

// The text of the blink window's help.
std::string BlinkHelpText();

// Copies the palette indices of src onto dst with src's top-left at (dx, dy),
// clipped to dst. Rows are stride bytes apart.
void BlitIndices(uint8_t* dst, int dstWidth, int dstHeight, long dstStride, const uint8_t* src, int srcWidth,
                 int srcHeight, long srcStride, int dx, int dy);

// Channel of image i (0, 1, 2) in the false-colour picture: blue, green, red.
// Pixels are 0xAARRGGBB words; the value is limited to 240.
void SetFalseColorChannel(uint32_t* row, const uint8_t* values, int width, int image);
