// Region files from bytes: either the whole file, or rows behind a valid
// two-block table header whose NAXIS2 comes from the input. Both readers must
// refuse what is not there and never read outside their buffers.
#include "catalogues/GSCStar.h"
#include "catalogues/GSCStar2.h"

#include "synthetic/CatalogueFixtures.h"

#include <cstdint>
#include <string>
#include <unistd.h>

#ifdef KESTRAVA_FUZZ_SEEDS
// Turns input bytes into region file 0001.GSC and runs two star readers over it, or, in the seed
// build, writes starting inputs. Bit 0 of the first byte picks the form: set, the remaining bytes
// are the file; clear, two count bytes and raw rows follow. Seeds must keep that layout.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    int k = 0;
    const auto seed = [&](const std::string& bytes) { kf::WriteBytes(dir + "/seed" + std::to_string(k++), bytes); };
    for (int count : {1, 5, 60}) {
        std::string rows;
        for (const auto& r : kf::SyntheticRegionRows({10, 12, 20, 22, 77}, count, static_cast<uint64_t>(count)))
            rows += kf::RegionRow(r);
        seed(std::string("\x00", 1) + static_cast<char>(count) + '\0' + rows);
    }
    std::string whole = kf::RegionFile(kf::SyntheticRegionRows({0, 2, 0, 2, 1}, 3, 1));
    // 8000 bytes end before offset 8640, where rows start, so this seed is a file cut inside its
    // headers.
    seed("\x01" + whole.substr(0, 8000));
    return 0;
}
#else

namespace {

std::string RowsFile(const uint8_t* data, size_t size)
{
    // Low byte first: 0x2C 0x01 gives 300. The count need not match the rows appended below.
    const int naxis2 = size >= 3 ? (data[1] | (data[2] << 8)) % 1000 : 0;
    std::string file = kf::RegionFile({});
    file.resize(8640);
    // Offset 3200 is the fifth 80-byte card of the second 2880-byte block.
    file.replace(3200, 80, kf::Card("NAXIS2", std::to_string(naxis2)));
    if (size > 3)
        file.append(reinterpret_cast<const char*>(data) + 3, size - 3);
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string dir = kf::FuzzFolder("fuzz-gsc") + "/";
    if (size < 1)
        return 0;
    const std::string file =
        (data[0] & 1) ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : RowsFile(data, size);
    kf::WriteBytes(dir + "0001.GSC", file);

    GSCStar one;
    const int count = one.ReadNumberOfStars(dir, 1);
    // Row count + 1 asks for one past the reported end.
    for (int n : {1, 2, count, count + 1, size > 4 ? data[4] : 3})
        one.ReadStar(dir, 1, n);
    GSCStar2 two;
    if (two.LoadFile(dir, 1) == 1) {
        for (int n = 1; n <= 40; ++n)
            two.ReadStar(n);
        two.ReadStar(size > 5 ? data[5] : 7);
        // Returns to the first row after the jump above.
        two.ReadStar(1);
    }
    return 0;
}
#endif
