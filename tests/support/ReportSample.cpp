/*
 * Returns the header's lines in file order, one string per line without line ends; each call
 * builds a new vector that the caller may change.
 */
#include "support/ReportSample.h"

namespace kt {

std::vector<std::string> SampleReportHeader()
{
    return {
        "COD B12",
        "CON A. Observer, 1 Hill Road",
        "CON 96822 Somewhere",
        "CON [obs@example.org]",
        "OBS A. Observer",
        "MEA B. Measurer",
        "TEL 0.3-m f/4 reflector + CCD",
        "NET GSC-1.1",
        "BND R",
        "ACK first night",
        "COM Drift scan, 2.1 s per line",
        "COM measured by hand, typed in here",
        "NUM 3",
    };
}

} // namespace kt
