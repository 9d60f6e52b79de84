// Writes small synthetic catalogue files into a folder:
//   GSC/index1.dat                       the region index (9537 regions)
//   gscdisc/GSC/N0000/0001.GSC ...        region files in the disc layout
//   usno/ZONE0900.CAT, usno/ZONE0900.ACC  one USNO-A zone (Dec 0 to +7.5)
//   guide/HIPP/LG_TYCHO.LMP, TYC_EXT.DAT  Tycho blocks for regions 1 to 3
// Usage: gen_catalogues FOLDER [USNO_RECORDS]
#include "../tests/support/CatalogueFixtures.h"

#include <charconv>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: gen_catalogues FOLDER [USNO_RECORDS]\n";
        return 2;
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
