// Writes small synthetic catalogue files into a folder:
//   GSC/index1.dat                       the region index (9537 regions)
//   gscdisc/GSC/N0000/0001.GSC ...        region files in the disc layout
//   usno/ZONE0900.CAT, usno/ZONE0900.ACC  one USNO-A zone (Dec 0 to +7.5)
//   guide/HIPP/LG_TYCHO.LMP, TYC_EXT.DAT  Tycho blocks for regions 1 to 3
// Usage: gen_catalogues FOLDER [USNO_RECORDS]
//
// gen_catalogues --sample PROGRAM_FOLDER writes the catalogue of the sample
// drift scan (the star list of tools/synthetic/SampleSky.h) for the program
// folder whose set/ lists name sample/catalogue/...:
//   GSC/index1.dat                            the region index, when missing
//   sample/catalogue/gsc/GSC/N0730/NNNN.GSC   the sample's regions, disc layout
//   GSC/NNNN.gsa                              their GSC-ACT form in the cache
//                                             (the synthetic catalogue has no
//                                             plate errors, so both forms agree)
//   sample/catalogue/usno/ZONE0975.CAT, .ACC  the USNO-A zone of the field (the
//                                             stars of GSC position error <= 0.4")
//   sample/catalogue/guide/HIPP/LG_TYCHO.LMP  Tycho blocks of the bright stars
#include "synthetic/SampleSky.h"

#include <charconv>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

std::string Digits(int n)
{
    std::string name = std::to_string(n);
    name.insert(0, 4 - std::min<size_t>(4, name.size()), '0');
    return name;
}

int WriteSample(const fs::path& home)
{
    const kf::SampleGeometry g;
    const std::vector<kf::SampleStar> stars = kf::SampleStars(g);
    const std::vector<kf::IndexRegion> regions = kf::SyntheticRegions();
    fs::create_directories(home / "GSC");
    if (!fs::exists(home / "GSC" / "index1.dat"))
        kf::WriteBytes((home / "GSC" / "index1.dat").string(), kf::IndexBytes(regions));
    const fs::path cat = home / "sample" / "catalogue";
    std::vector<std::string> blocks;
    for (int n : kf::SampleRegions(stars)) {
        const std::string zone = n <= 593 ? "N0000" : n <= 1177 ? "N0730" : "N1500";
        fs::create_directories(cat / "gsc" / "GSC" / zone);
        const std::string file = kf::RegionFile(kf::SampleRegionRows(stars, n), n);
        kf::WriteBytes((cat / "gsc" / "GSC" / zone / (Digits(n) + ".GSC")).string(), file);
        kf::WriteBytes((home / "GSC" / (Digits(n) + ".gsa")).string(), file);
        blocks.resize(static_cast<size_t>(n));
        for (const kf::SampleStar& s : stars)
            if (s.region == n && s.mag < 12)
                blocks.back() += kf::TychoPlain(n, s.number, static_cast<int>(std::lround(s.mag * 100)),
                                                static_cast<uint32_t>(std::lround(s.ra * 1e7)),
                                                static_cast<uint16_t>(std::lround((s.dec + 90) * 1e7) & 0xFFFF));
    }
    fs::create_directories(cat / "guide" / "HIPP");
    kf::WriteBytes((cat / "guide" / "HIPP" / "LG_TYCHO.LMP").string(), kf::TychoFile(blocks));
    kf::WriteBytes((cat / "guide" / "HIPP" / "TYC_EXT.DAT").string(), "");

    // The USNO-A zone of south polar distance 97.5 to 105 degrees, sorted by
    // RA; it lacks the stars of large GSC position error, which tests hold out.
    std::vector<kf::UsnoRecord> usno;
    for (const kf::SampleStar& s : stars) {
        if (s.posError > 0.4)
            continue;
        const int m10 = static_cast<int>(std::lround(s.mag * 10));
        usno.push_back({static_cast<int32_t>(std::lround(s.ra * 360000)),
                        static_cast<int32_t>(std::lround((s.dec + 90) * 360000)), kf::UsnoMagWord(m10, m10)});
    }
    std::sort(usno.begin(), usno.end(), [](const kf::UsnoRecord& a, const kf::UsnoRecord& b) { return a.ra < b.ra; });
    std::string bytes;
    for (const kf::UsnoRecord& r : usno)
        kf::AppendUsno(bytes, r);
    fs::create_directories(cat / "usno");
    kf::WriteBytes((cat / "usno" / "ZONE0975.CAT").string(), bytes);
    kf::WriteBytes((cat / "usno" / "ZONE0975.ACC").string(), kf::UsnoAcc(usno));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: gen_catalogues FOLDER [USNO_RECORDS]\n";
        return 2;
    }
    if (std::string(argv[1]) == "--sample") {
        if (argc != 3) {
            std::cerr << "usage: gen_catalogues --sample PROGRAM_FOLDER\n";
            return 2;
        }
        try {
            return WriteSample(argv[2]);
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            return 1;
        }
    }
    const fs::path out = argv[1];
    long long usnoRecords = 100000;
    if (argc > 2) {
        const char* a = argv[2];
        if (std::from_chars(a, a + std::char_traits<char>::length(a), usnoRecords).ec != std::errc() ||
            usnoRecords < 1) {
            std::cerr << "bad record count\n";
            return 2;
        }
    }
    try {
        const std::vector<kf::IndexRegion> regions = kf::SyntheticRegions();
        fs::create_directories(out / "GSC");
        kf::WriteBytes((out / "GSC" / "index1.dat").string(), kf::IndexBytes(regions));

        for (int n : {1, 2, 594, 4662, 9537}) {
            const kf::IndexRegion& g = regions[static_cast<size_t>(n - 1)];
            std::string zone = n <= 593 ? "N0000" : n <= 1177 ? "N0730" : n <= 4662 ? "N8230" : "S8230";
            const fs::path dir = out / "gscdisc" / "GSC" / zone;
            fs::create_directories(dir);
            std::string name = std::to_string(n);
            name.insert(0, 4 - std::min<size_t>(4, name.size()), '0');
            kf::WriteBytes((dir / (name + ".GSC")).string(),
                           kf::RegionFile(kf::SyntheticRegionRows(g, 300, static_cast<uint64_t>(n)), n));
        }

        fs::create_directories(out / "usno");
        kf::WriteUsnoZone((out / "usno" / "ZONE0900.CAT").string(), (out / "usno" / "ZONE0900.ACC").string(), 900,
                          usnoRecords, 7);

        std::vector<std::string> blocks;
        for (int n = 1; n <= 3; ++n) {
            const kf::IndexRegion& g = regions[static_cast<size_t>(n - 1)];
            std::string b;
            for (int s = 1; s <= 20; ++s)
                b += kf::TychoPlain(n, s, 800 + s, static_cast<uint32_t>(g.raLow * 1e7 + s * 1000),
                                    static_cast<uint16_t>(s));
            blocks.push_back(b);
        }
        fs::create_directories(out / "guide" / "HIPP");
        kf::WriteBytes((out / "guide" / "HIPP" / "LG_TYCHO.LMP").string(), kf::TychoFile(blocks));
        kf::WriteBytes((out / "guide" / "HIPP" / "TYC_EXT.DAT").string(), "");
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
