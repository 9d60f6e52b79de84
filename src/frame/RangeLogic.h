// The display background and range as the image window's edits, its two
// questions and the background dialog set them. Values are 16-bit pixel values.
#pragma once
#include <string>

// An accepted background edit value kept within 65535 together with the
// display range (50 when that leaves it negative).
int ClampBackgroundEdit(int value, int displayRange);
// An accepted range edit value kept within 65535 together with the display
// background (240 when that leaves it below 1).
int ClampRangeEdit(int value, int displayBackground);

// The answer of the Background or Range question: the number, or 500 with
// refused set when it is no integer or lies outside 0..65536.
int QuestionValue(const std::string& answer, bool& refused);

// The integer part of a measured value, truncated toward zero (kept within int).
int IntegerPart(double v);
// The range factor of the dialog: its text as an integer, 10 when it is none.
int RangeFactor(const std::string& text);

// What OK in the background dialog answers: -1 for "none".
struct TBackgroundAnswers {
    int BackgroundForDisplay = -1;
    int RangeForDisplay = -1;
    int UseForAstrometry = 0;
    int UpdateDisplay = 0;
};
TBackgroundAnswers OkAnswers(bool useForDisplay, const std::string& backgroundText, bool deviationForRange,
                             const std::string& rangeText, bool useForAstrometry, bool updateDisplay);
