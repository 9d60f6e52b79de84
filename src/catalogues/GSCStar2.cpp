/*
 * Loads one region file whole into memory and then finds its stars by number. LoadFile has to
 * succeed first; ReadStar scans FileBuffer and keeps its place in LastOffset and LastNumber, so
 * that asking for rising numbers goes on from the last row found. Each load resets that place.
 */
#include "catalogues/GSCStar2.h"

#include "catalogues/GSCRegionFile.h"
#include "platform/Dialogs.h"
#include "platform/File.h"
#include "platform/NumText.h"

#include <algorithm>
#include <cstring>

int GSCStar2::LoadFile(const std::string& folder, int region)
{
    LastOffset = 0;
    // With -2 the resume test in ReadStar could match only n = -1, which is refused before it, so
    // the first read after a load never goes on from an old offset.
    LastNumber = -2;
    LoadedRegion = region;
    FileName = kc::RegionFileName(folder, region, UseAct);
    const std::string path = kc::FindRegionFileOnDisk(folder, region, UseAct);
    kp::TFile f;
    if (path.empty() || !f.Open(path, kp::TFile::Mode::Read)) {
        Loaded = 0;
        DataLength = 0;
        FileBuffer.clear();
        return -1;
    }
    int64_t length = f.Size();
    if (length > MaxFileSize) {
        kp::ShowMessage(" Error in Load File, class GSCStar2, AcessGSC2, File >300 KB , Tile" + kp::IntToStr(region));
        length = MaxFileSize;
    }
    FileBuffer.assign(static_cast<size_t>(std::max<int64_t>(length, 0)), 0);
    const int64_t got = length > 0 ? f.Read(FileBuffer.data(), FileBuffer.size()) : 0;
    if (got < length)
        kp::ShowMessage(" Error loading file in Load File, class GSCStar2, AcessGSC2, FileRead ");
    DataLength = std::max<int64_t>(got, 0);
    FileBuffer.resize(static_cast<size_t>(DataLength));
    Loaded = 1;
    return 1;
}

int GSCStar2::ReadStar(int n)
{
    if (!Loaded || n < 1)
        return -1;
    if (DataLength < kc::GSCFirstRow + kc::GSCRowSize)
        return -1;
    const char* data = FileBuffer.data();
    const int increase = kc::RowNumber(data + kc::GSCFirstRow) == 0 ? 1 : 0;
    // One row before row n, because the loop steps before it reads: n = 1 starts a row ahead of
    // the first row and so tests the first row first. Repeated numbers push a star further down,
    // hence the forward scan.
    int64_t offset = kc::GSCFirstRow + static_cast<int64_t>(kc::GSCRowSize) * (static_cast<int64_t>(n) - 2);
    if (n == LastNumber + 1)
        offset = LastOffset;
    if (offset > DataLength)
        return -1;
    int number;
    for (;;) {
        offset += kc::GSCRowSize;
        if (offset > DataLength - kc::GSCRowSize)
            return -1;
        number = kc::RowNumber(data + offset) + increase;
        if (number >= n)
            break;
    }
    LastOffset = offset;
    LastNumber = number;
    const kc::GSCRow r = kc::ParseRow(data + offset);
    Number = number;
    Ra = r.ra;
    Dec = r.dec;
    PosError = r.posError;
    Mag = r.mag;
    MagError = r.magError;
    Band = r.band;
    Class = r.cls;
    std::memcpy(Plate, r.plate, sizeof Plate);
    Multiple = r.multiple;
    Region = LoadedRegion;
    return 1;
}
