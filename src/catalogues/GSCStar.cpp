/*
 * Reads one star of a GSC region file into the object's fields. ReadStar uses the row count from
 * ReadNumberOfStars to bound the request, then jumps to row n and searches forward from there.
 */
#include "catalogues/GSCStar.h"

#include "catalogues/GSCRegionFile.h"
#include "platform/File.h"

#include <cstring>

int GSCStar::ReadNumberOfStars(const std::string& folder, int region)
{
    const std::string path = kc::FindRegionFileOnDisk(folder, region, UseAct);
    if (path.empty())
        return -1;
    return kc::ReadNaxis2(path);
}

int GSCStar::ReadStar(const std::string& folder, int region, int n)
{
    const int count = ReadNumberOfStars(folder, region);
    // Numbers start at 1; a smaller n would start the search inside the header.
    if (n < 1 || n > count)
        return -1;
    kp::TFile f;
    if (!f.Open(kc::FindRegionFileOnDisk(folder, region, UseAct), kp::TFile::Mode::Read))
        return -1;
    char row[kc::GSCRowSize];
    if (!f.Seek(kc::GSCFirstRow) || !f.ReadExact(row, sizeof row))
        return -1;
    // A file whose first row is numbered 0 has all its numbers raised by one, so callers count
    // from 1 either way.
    const int increase = kc::RowNumber(row) == 0 ? 1 : 0;
    if (!f.Seek(kc::GSCFirstRow + static_cast<int64_t>(kc::GSCRowSize) * (n - 1)))
        return -1;
    // Rows that repeat a number push later stars down: with rows 1, 1, 2, 3 and n = 3, the search
    // starts at the 2 and stops one row later. If n is absent, the next higher number is taken, so
    // Number can differ from n.
    for (int rows = 1;; ++rows) {
        if (!f.ReadExact(row, sizeof row))
            return -1;
        Number = kc::RowNumber(row) + increase;
        if (rows > 10000)
            return -1;
        if (Number >= n)
            break;
    }
    const kc::GSCRow r = kc::ParseRow(row);
    Number = r.number + increase;
    Ra = r.ra;
    Dec = r.dec;
    PosError = r.posError;
    Mag = r.mag;
    MagError = static_cast<double>(r.magError);
    Band = r.band;
    Class = r.cls;
    std::memcpy(Plate, r.plate, sizeof Plate);
    Multiple = r.multiple;
    Region = region;
    return 1;
}
