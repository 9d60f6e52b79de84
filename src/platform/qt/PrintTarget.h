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

// True, with the readers' message shown, when the printer's output file
// exists and is no regular file (a pipe or a device, also behind a link):
// printing there would wait on the pipe or write into the device. The
// printer forgets the name, so the next print dialog does not offer it.
bool RefusePrintFile(QPrinter& printer);

// Whether the system has a default printer; tests replace it.
extern std::function<bool()> HasDefaultPrinter;

} // namespace kp
