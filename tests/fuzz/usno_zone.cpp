// A USNO-A zone from bytes: the first byte picks the accelerator's use and
// the filter, the next four the window, the fifth how many of the rest are
// the zone's records; what follows them is its accelerator text. Every star
// taken lies in the window and passes the filter, and no more are taken than the array holds.
#include "catalogues/UData.h"

#include "platform/ScriptedDialogs.h"

#include "synthetic/CatalogueFixtures.h"

#include <cstdint>
#include <string>
#include <vector>

#ifdef KESTRAVA_FUZZ_SEEDS
int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    std::vector<kf::UsnoRecord> stars;
    kf::Random rnd(3);
    for (int i = 0; i < 40; ++i)
        stars.push_back({static_cast<int32_t>(i * 5400000 / 2), static_cast<int32_t>(90 * 360000 + rnd.Between(0, 2700000)),
                         kf::UsnoMagWord(rnd.Between(80, 210), rnd.Between(80, 210), i % 9 == 0)});
    std::string cat;
    for (const auto& s : stars)
        kf::AppendUsno(cat, s);
    const std::string acc = kf::UsnoAcc(stars);
    int k = 0;
    for (const std::string& head : {std::string("\x01\x00\xFF\x00\xFF", 5), std::string("\x02\x20\x30\x10\x80", 5),
                                   std::string("\x03\xF0\x10\x00\xFF", 5)})
        kf::WriteBytes(dir + "/seed" + std::to_string(k++), head + static_cast<char>(40) + cat + acc.substr(0, 1200));
    return 0;
}
#else
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static kp::ScopedScriptedDialogs* quiet = new kp::ScopedScriptedDialogs;
    static const std::string dir = kf::FuzzFolder("fuzz-usno") + "/";
    static TUData* usno = [] {
        auto* u = new TUData;
        u->AllocateStars(30);
        u->BlockSize = 7;
        u->Drives = {dir};
        return u;
    }();
    if (size < 6)
        return 0;
    quiet->Reset();
    const size_t records = std::min<size_t>(data[5] * 12u, size - 6);
    // The zone of declinations 0 to 7.5.
    usno->SetZoneFileNames(1);
    kf::WriteBytes(dir + usno->CatFileName, std::string(reinterpret_cast<const char*>(data) + 6, records));
    kf::WriteBytes(dir + usno->AccFileName, std::string(reinterpret_cast<const char*>(data) + 6 + records,
                                                       size - 6 - records));
    usno->UseAccIndex = data[0] & 1;
    const double raMin = data[1] * 24.0 / 255, raMax = data[2] * 24.0 / 255;
    const double decMin = data[3] * 7.5 / 255, decMax = data[4] * 7.5 / 255;
    usno->SetFilter((data[0] & 2) != 0, raMin, raMax, decMin, decMax, data[0] & 4, -5, 30);
    usno->ReadStars();
    if (usno->Count < 0 || usno->Count > usno->Capacity)
        __builtin_trap();
    if (!usno->FilterOn)
        return 0;
    // A window that crosses 0 h is read in two passes: [min, 24 h), [0 h, max];
    // the declinations are taken in either order.
    for (int i = 0; i < usno->Count; ++i) {
        const USNOStar& s = usno->Stars[static_cast<size_t>(i)];
        const double ra = s.RaHours(), dec = s.DecDegrees();
        const bool inRa = raMin > raMax ? ra >= raMin || ra <= raMax : ra >= raMin && ra <= raMax;
        if (!inRa || dec < usno->DecMin || dec > usno->DecMax || (s.IsFlagged() && usno->DropFlagged))
            __builtin_trap();
    }
    return 0;
}
#endif
