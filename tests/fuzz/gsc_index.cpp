// The GSC region index from bytes: the input's records replace those of a
// whole index from the record its first two bytes name (the third byte may cut
// the file short), and four bytes give the sky window searched. Every region
// found is a region number with bounds that are a box on the sky.
#include "catalogues/IndexGSC.h"

#include "synthetic/CatalogueFixtures.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <string>

#ifdef KESTRAVA_FUZZ_SEEDS
int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    const std::string index = kf::IndexBytes(kf::SyntheticRegions());
    // Windows: a small one, one across RA 0, one round a pole; records as they are.
    const std::string windows[] = {"\x10\x40\x06\x04", "\xFE\x40\x0F\x08", "\x00\xFA\x0F\x0F"};
    int k = 0;
    for (const std::string& w : windows)
        kf::WriteBytes(dir + "/seed" + std::to_string(k++), std::string("\x20\x00\x00", 3) + w +
                                                                  index.substr(32 * TIndexGSC::RecordSize, 360));
    return 0;
}
#else
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = kf::FuzzFolder("fuzz-gsc-index") + "/index1.dat";
    static const std::string whole = kf::IndexBytes(kf::SyntheticRegions());
    if (size < 7)
        return 0;
    std::string index = whole;
    const size_t at = static_cast<size_t>(data[0] | data[1] << 8) % TIndexGSC::RecordCount * TIndexGSC::RecordSize;
    index.replace(at, std::min(size - 7, index.size() - at), reinterpret_cast<const char*>(data) + 7,
                  std::min(size - 7, index.size() - at));
    if (data[2] & 1)
        index.resize(at + (size - 7) / 2);
    kf::WriteBytes(path, index);

    // A window of up to 8 degrees a side (the search probes every record at
    // each point of a grid over it), anywhere: RA 0..360, Dec -90..90.
    const long double raMin = data[3] * 360.0L / 255, decMin = data[4] * 180.0L / 255 - 90;
    long double raMax = raMin + (data[5] & 15) * 0.5L;
    if (raMax > 360)
        raMax -= 360;
    const long double decMax = std::min(90.0L, decMin + (data[6] & 15) * 0.5L);
    TIndexGSC gsc;
    gsc.IndexFileName = path;
    for (int pass = 0; pass < 2; ++pass) {
        gsc.SearchTiles(raMin, decMin, raMax, decMax);
        for (const GSCTileEntry& t : gsc.Tiles)
            if (t.Region < 1 || t.Region > TIndexGSC::RecordCount || !(t.RaLow <= t.RaHigh) ||
                !(t.DecLow <= t.DecHigh) || t.RaLow < 0 || t.RaHigh > 360 || t.DecLow < -90 || t.DecHigh > 90)
                __builtin_trap();
        gsc.ClearTiles();
    }
    return 0;
}
#endif
