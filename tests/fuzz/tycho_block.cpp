// Tycho blocks from bytes: the first byte picks the record mode, the rest is
// one region's block. Unpacking walks it as FindStar does, from an exact-size
// buffer; the same bytes also go through a disc file, as block and as table.
#include "catalogues/AcessTycho.h"

#include "synthetic/CatalogueFixtures.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifdef KESTRAVA_FUZZ_SEEDS
int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    int k = 0;
    const auto seed = [&](const std::string& bytes) { kf::WriteBytes(dir + "/seed" + std::to_string(k++), bytes); };
    std::string plain;
    for (int s = 1; s <= 5; ++s)
        plain += kf::TychoPlain(1, s, 800 + s, 1000u * s, static_cast<uint16_t>(s));
    // The leading byte becomes the record mode through data[0] & 1: 0 in this seed, 1 in the last
    // one.
    seed(std::string(1, '\0') + plain);
    const std::string head = kf::TychoHead(1, 9, 700, 5, 6);
    // The explicit lengths keep the zero bytes inside the literals; built from a bare literal, a
    // string would end at the first of them.
    seed(std::string(1, '\0') + head + std::string("\xFF\x04\x00\x00", 4) + "ABC" + std::string("\x80name\0", 6) +
         std::string("\xFF\x7F\x01\x00\x00\x00\x05\x00", 8) + "GHIJKLMNOPQR" + std::string("\x85\x07", 2));
    seed(std::string(1, '\1') + head + std::string(1, '\0') + std::string(12, '\x22') +
         std::string("\x7F\x10\x27\x81\x01\x00\x00\x00\x01\x02", 10));
    return 0;
}
#else
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string dir = [] {
        const std::string d = kf::FuzzFolder("fuzz-tycho");
        ::mkdir((d + "/hipp").c_str(), 0755);
        return d;
    }();
    // Without a first byte, the size - 1 below would wrap round.
    if (size < 1)
        return 0;
    const int mode = data[0] & 1;
    const std::vector<unsigned char> block(data + 1, data + size);
    unsigned char record[TAcessTycho::RecordSize];
    for (size_t offset = 0; offset < block.size();) {
        const int n = TAcessTycho::UnpackRecord(block.data() + offset, block.size() - offset, record, mode);
        // A result of zero or less ends the walk, since offset would no longer advance; a result
        // past the end stops it through the loop's condition, before the remaining length can
        // wrap.
        if (n <= 0)
            break;
        offset += static_cast<size_t>(n);
        TAcessTycho::PositionFitsRegion(record);
    }

    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string disc;
    // Two offsets go before the block, its start and its end counted from the beginning of the
    // file: a block of 100 bytes gives 8 and 108.
    kf::PutLe32(disc, 8);
    kf::PutLe32(disc, static_cast<uint32_t>(8 + bytes.size()));
    TAcessTycho tycho;
    tycho.SetDrive(dir);
    tycho.RecordMode = mode;
    kf::WriteBytes(dir + "/hipp/lg_tycho.lmp", disc + bytes);
    if (tycho.LoadZone(1) == 1)
        for (int star : {1, 2, size > 3 ? data[3] : 5})
            tycho.FindStar(star, record);
    // Now no offsets are put in front, so the input's own bytes stand where the table was, and
    // data[2] can ask for a region up to 255.
    kf::WriteBytes(dir + "/hipp/lg_tycho.lmp", bytes);
    for (int region : {1, 2, size > 2 ? data[2] : 3})
        if (tycho.LoadZone(region) == 1)
            tycho.FindStar(1, record);
    return 0;
}
#endif
