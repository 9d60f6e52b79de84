/*
 * Finds the regions overlapping a sky window by testing a grid of probe points against the boxes
 * of the index. The index is read at the first search and then kept in IndexBuffer; LoadState
 * reaches 4 only after a full read, so a failed load is tried again by the next search. Results
 * gather in Tiles, which SearchTiles empties first and SearchTilesInWindow only adds to.
 */
#include "catalogues/IndexGSC.h"

#include "catalogues/CatalogueBytes.h"
#include "platform/Dialogs.h"
#include "platform/File.h"
#include "platform/NumText.h"
#include "platform/Paths.h"

#include <algorithm>
#include <new>

namespace {

bool Within(float low, float high, float min, float max)
{
    return low >= min && low <= high && high <= max; // false for NaN
}

} // namespace

bool TIndexGSC::SkyBounds(const Record& r)
{
    return Within(r.raLow, r.raHigh, 0, 360) && Within(r.decLow, r.decHigh, -90, 90);
}

TIndexGSC::TIndexGSC() : IndexFileName(kp::ProgramFile("GSC\\index1.dat"))
{
    Tiles.reserve(200);
}

int TIndexGSC::SearchTiles(long double RAmin, long double DecMin, long double RAmax, long double DecMax)
{
    ClearTiles();
    if (RAmax >= RAmin) {
        SearchTilesInWindow(RAmin, DecMin, RAmax, DecMax);
    } else {
        // A window across RA 0 is searched as two: 350 to 10 becomes 0.00001 to 10 and 350 to
        // 359.9999. Both halves add to the same Tiles, so a region found by the first is not
        // listed again by the second.
        SearchTilesInWindow(0.00001L, DecMin, RAmax, DecMax);
        SearchTilesInWindow(RAmin, DecMin, 359.9999L, DecMax);
    }
    // The -1 of a failed load is not passed on: Tiles is then empty and the caller gets 0.
    return static_cast<int>(Tiles.size());
}

int TIndexGSC::SearchTilesInWindow(long double RAmin, long double DecMin, long double RAmax, long double DecMax)
{
    if (SearchManyTiles3Mem() != 1)
        return -1;

    // The probes run from just above RAmax downwards in steps of 1.5 and from just below DecMin
    // upwards in steps of 1.2. RA 10 to 12 gives columns at 12.1, 10.6 and 9.1; Dec 20 to 21 gives
    // rows at 19.9 and 21.1.
    long double raStart = RAmax + 0.1L;
    if (raStart > 359.5L)
        raStart = 359.5L;
    long double raLimit = RAmin - 1.51L;
    if (raLimit < 0.7L)
        raLimit = 0.7L;
    long double decStart = DecMin - 0.1L;
    if (decStart > 0 && decStart < 0.7L)
        decStart = 0.7L;
    long double decLimit = DecMax + 1.21L;
    if (decLimit > 89)
        decLimit = 89;
    // The clamps alone leave a window east of RA 0.6 or north of Dec 89.1 without
    // any probe; such a window gets one column (row) at its clamped start.
    if (raStart < raLimit)
        raLimit = raStart;
    if (decStart > decLimit)
        decStart = decLimit;

    for (long double ra = raStart; ra >= raLimit; ra -= 1.5L) {
        for (long double dec = decStart; dec <= decLimit; dec += 1.2L) {
            for (const Record& r : IndexBuffer) {
                if (ra < r.raLow || ra > r.raHigh || dec < r.decLow || dec > r.decHigh)
                    continue;
                // The grid reaches beyond the window by its margins, so a box hit by a probe must
                // also overlap the window itself.
                if (RAmax < r.raLow || RAmin > r.raHigh || DecMax < r.decLow || DecMin > r.decHigh)
                    continue;
                if (r.region < 1 || r.region > RecordCount)
                    continue;
                const bool known = std::any_of(Tiles.begin(), Tiles.end(),
                                               [&](const GSCTileEntry& t) { return t.Region == r.region; });
                if (!known)
                    Tiles.push_back({r.region, r.raLow, r.raHigh, r.decLow, r.decHigh});
            }
        }
    }
    return static_cast<int>(Tiles.size());
}

void TIndexGSC::ClearTiles()
{
    Tiles.clear();
    // The pointer refers to an element of Tiles, which no longer exists once the vector is
    // cleared.
    CurrentTile = nullptr;
}

int TIndexGSC::SearchManyTiles3Mem()
{
    if (LoadState == 4)
        return 1;
    kp::TFile f;
    if (!f.Open(IndexFileName, kp::TFile::Mode::Read)) {
        kp::ShowMessage(kp::OpenFailureText(IndexFileName,
                                            " Could not open File   " + IndexFileName + "   in SearchManyTiles3Mem "));
        LoadState = 2;
        return -2;
    }
    std::vector<unsigned char> bytes;
    try {
        bytes.resize(IndexFileSize);
        IndexBuffer.resize(RecordCount);
    } catch (const std::bad_alloc&) {
        kp::ShowMessage(" Could not allocate memory in SearchManyTiles3Mem ");
        IndexBuffer.clear();
        return -1;
    }
    if (!f.ReadExact(bytes.data(), bytes.size())) {
        f.Close();
        kp::ShowMessage(" Could not read File  " + IndexFileName + " in SearchManyTiles3Mem ");
        IndexBuffer.clear();
        LoadState = 3;
        return -3;
    }
    int bad = 0, firstBad = 0;
    for (int i = 0; i < RecordCount; ++i) {
        const unsigned char* p = bytes.data() + static_cast<size_t>(i) * RecordSize;
        Record& r = IndexBuffer[static_cast<size_t>(i)];
        // Decoded field by field, since a record takes 18 bytes in the file while the struct is
        // normally padded to 20.
        r = {kc::LeF32(p), kc::LeF32(p + 4), kc::LeF32(p + 8), kc::LeF32(p + 12), kc::LeU16(p + 16)};
        // NaN bounds pass every comparison of the search, and boxes past the
        // sky cover every window: such a record would be listed for all.
        if (!SkyBounds(r)) {
            if (bad++ == 0)
                firstBad = i + 1;
            // Number 0 fails the range test in SearchTilesInWindow, which keeps the record out of
            // every result.
            r.region = 0;
        }
    }
    if (bad > 0)
        kp::ShowMessage(" The GSC index " + IndexFileName + " has " + kp::IntToStr(bad) +
                        " record(s) whose bounds are no box on the sky (the first is record " + kp::IntToStr(firstBad) +
                        "); their regions are never searched ");
    LoadState = 4;
    return 1;
}
