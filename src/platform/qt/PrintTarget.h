// Where a print that asks no print dialog goes: the default printer, or, on a
// system without one, a PDF file that the user names.
#pragma once
#include <functional>
#include <string>

class QPrinter;

namespace kp {

// False when there is no printer and the user cancelled the file: nothing is
// to be printed then.
bool ChoosePrintTarget(QPrinter& printer, const std::string& pdfName, const std::string& folder);

// Whether the system has a default printer; tests replace it.
extern std::function<bool()> HasDefaultPrinter;

} // namespace kp
