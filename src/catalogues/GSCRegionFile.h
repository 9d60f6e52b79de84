// What the two region-file readers share: the file name and the row layout.
//
// A region file is the GSC's FITS ASCII table: rows of 45 characters without
// line ends from byte 8640 on.
//   0....5....1....5....2....5....3....5....4....
//   NNNNNRRRRRRRRRDDDDDDDDDPPPPPMMMMMEEEEBBCPPPPM
//   number, RA (deg), Dec (deg), pos. error ("), mag, mag error, band, class,
//   plate, multiple-entry code
#pragma once
#include <cstdint>
#include <string>

namespace kc {

constexpr int64_t GSCFirstRow = 8640;
constexpr int GSCRowSize = 45;

// The region number left-padded with "0" to at least 4 digits.
std::string RegionDigits(int region);
// folder + NNNN + ".GSC" (useAct 0) or ".gsa" (useAct 1); the folder text is
// put in front unchanged.
std::string RegionFileName(const std::string& folder, int region, int useAct);
// The existing file of that name, found without regard to case; "" when none.
std::string FindRegionFileOnDisk(const std::string& folder, int region, int useAct);

// The longest numeric prefix of a field, blanks skipped; an empty field gives 0.
int PrefixInt(const char* field, int length);
long double PrefixFloat(const char* field, int length);

struct GSCRow {
    int number = 0;
    long double ra = 0, dec = 0, posError = 0, mag = 0, magError = 0;
    int band = 0, cls = 0;
    char plate[5] = {0, 0, 0, 0, 0};
    char multiple = 0;
};
inline int RowNumber(const char* row)
{
    return PrefixInt(row, 5);
}
GSCRow ParseRow(const char* row);

// The row count from the NAXIS2 card, found in 90-byte pieces from byte 50
// (as the region files have always been read); -1 when no piece starts with it.
int ReadNaxis2(const std::string& path);
// A region file that can be trusted: the NAXIS2 card found and every row it
// announces present.
bool IsCompleteRegionFile(const std::string& path);

} // namespace kc
