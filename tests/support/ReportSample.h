// A report header as users send it: three contact lines, BND, COM, NUM and a
// line typed by hand, as the Minor Planet Center's header keywords have them.
#pragma once
#include <string>
#include <vector>

namespace kt {

std::vector<std::string> SampleReportHeader();

} // namespace kt
