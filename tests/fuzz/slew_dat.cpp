// The position files shared with the planetarium program: slew.dat from
// bytes, and slew_out.dat for any position. A position read is on the sky;
// slew_out.dat always has its 18 bytes, written into a file whose longer old
// tail stays.
#include "astrometry/SlewFiles.h"

#include "platform/File.h"

#include "synthetic/CatalogueFixtures.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#ifdef KESTRAVA_FUZZ_SEEDS
int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    const auto dat = [](const char* ra, const char* dec) {
        std::string b(29, '\0');
        std::memcpy(&b[1], ra, std::strlen(ra));
        std::memcpy(&b[19], dec, std::strlen(dec));
        return b;
    };
    kf::WriteBytes(dir + "/seed0", dat("123.456789", "-45.12345"));
    kf::WriteBytes(dir + "/seed1", dat("  0.0", "90") + "tail");
    kf::WriteBytes(dir + "/seed2", dat("359.999999", "-89.99999"));
    return 0;
}
#else
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string dir = kf::FuzzFolder("fuzz-slew") + "/";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    kf::WriteBytes(dir + "slew.dat", bytes);
    std::string read;
    if (!ReadSlewDatFile(dir + "slew.dat", read) || read != bytes.substr(0, SlewDatSize))
        __builtin_trap();
    long double ra = -1, dec = -1;
    if (ParseSlewDat(read, ra, dec) == TSlewRead::Ok && !(ra >= 0 && ra <= 360 && dec >= -90 && dec <= 90))
        __builtin_trap();

    // Any position the program may hold: from the input's first bytes when
    // they are a finite number, else the one read.
    if (size >= 16) {
        double x, y;
        std::memcpy(&x, data, 8);
        std::memcpy(&y, data + 8, 8);
        if (std::isfinite(x) && std::isfinite(y)) {
            ra = x;
            dec = y;
        }
    }
    SlewRaText(ra);
    SlewDecText(ra, dec);
    const std::string out = SlewOutBytes(ra, dec);
    if (out.size() != static_cast<size_t>(SlewOutSize))
        __builtin_trap();
    kf::WriteBytes(dir + "slew_out.dat", bytes);
    std::string back;
    if (!WriteSlewOutFile(dir + "slew_out.dat", out) || !kp::ReadWholeFile(dir + "slew_out.dat", back) ||
        back.substr(0, SlewOutSize) != out || (bytes.size() > out.size() && back.substr(SlewOutSize) !=
                                                                                 bytes.substr(SlewOutSize)))
        __builtin_trap();
    return 0;
}
#endif
