// The image window's two built-in test plates, loaded and solved as its
// hidden commands do, without the listing window.
#pragma once
#include <memory>

class TFoto;
class TMesureStars;

// The photographic plate about 12h 26m 15s, +44 15' 0", solved with the
// gnomonic projection at the plate's FitOrder. The linear fit runs first so
// the listing shows this plate's constants. 1 solved, 0 after the message.
int SolveTestValues(TFoto& foto, TMesureStars* measurer);
// The drift-scan plate, at the plate's FitOrder; 1 solved, 0 after the message.
int SolveTestValuesCCD(TFoto& foto, TMesureStars* measurer);
// A plate of its own for a test case, so that the window's plate, its stars
// and tangent point stay as they were: it takes only the window's order of
// fit, star limit, mid-exposure choice and image header.
std::unique_ptr<TFoto> TestPlate(const TFoto& window);
