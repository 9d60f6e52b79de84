// The GSC region index: which of the 9537 regions overlap a sky window.
//
// GSC/index1.dat in the program folder: 9537 records of 18 bytes, little-endian:
// float RA low, RA high, Dec low, Dec high (degrees), uint16 region number.
// Bad input:
//  1) missing file: " Could not open File ..." message, the search finds nothing;
//  2) fewer than 171,666 bytes: " Could not read File ..." message, nothing;
//     both are retried, with their message, at the next search;
//  3) a record whose region number is outside 1..9537 is never listed;
//  4) nor is one whose bounds are not a box on the sky (NaN, RA outside
//     0..360, Dec outside -90..90, low above high); the load says how many.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One found region: the number and the four bounds copied from the index.
struct GSCTileEntry {
    int32_t Region = 0;
    float RaLow = 0, RaHigh = 0, DecLow = 0, DecHigh = 0;
};

class TIndexGSC {
public:
    static constexpr int RecordCount = 9537;
    static constexpr int RecordSize = 18;
    static constexpr int IndexFileSize = RecordCount * RecordSize; // 171,666

    TIndexGSC();

    // Regions overlapping the window (degrees); RAmax < RAmin means the window
    // crosses RA 0. Returns the number of entries left in Tiles.
    int SearchTiles(long double RAmin, long double DecMin, long double RAmax, long double DecMax);
    // Adds the regions of a window that does not cross RA 0; -1 when the index
    // cannot be loaded (Tiles unchanged).
    int SearchTilesInWindow(long double RAmin, long double DecMin, long double RAmax, long double DecMax);
    void ClearTiles();
    // 1 loaded (now or before), -1 no memory, -2 open failed, -3 read failed.
    int SearchManyTiles3Mem();

    const GSCTileEntry* CurrentTile = nullptr; // set by the caller while it walks Tiles
    std::vector<GSCTileEntry> Tiles;           // in the order of first discovery
    std::string IndexFileName;
    int LoadState = 0; // 0 nothing, 2 open failed, 3 short file, 4 loaded

private:
    struct Record {
        float raLow, raHigh, decLow, decHigh;
        uint16_t region;
    };
    std::vector<Record> IndexBuffer;
    static bool SkyBounds(const Record& r);
};
