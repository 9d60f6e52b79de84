// The FITS card reader on arbitrary file bytes. Every input must either be
// refused (-1, a new empty header) or give a header that maps to the items,
// maps back, and is written and read again without fault, to open in the
// program with the same sky of another program's world coordinates.
#include "files/FileInfo.h"
#include "files/FitsFileInfo.h"

#include "platform/File.h"
#include "platform/NumText.h"
#include "synthetic/CatalogueFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string TempName(const char* tag)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/kestrava-fuzz-" + tag + "-" + std::to_string(::getpid()) +
           ".fits";
}

bool Write(const std::string& path, const std::string& bytes)
{
    kp::TFile f;
    return f.Open(path, kp::TFile::Mode::Create) && f.WriteExact(bytes.data(), bytes.size());
}

} // namespace

#ifdef KESTRAVA_FUZZ_SEEDS

namespace {

std::string Header(const std::vector<std::string>& cards)
{
    return kf::HeaderOf(cards) + std::string(2880, '\0');
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    const std::vector<std::string> image = {"SIMPLE  =                    T", "BITPIX  =                   16",
                                            "NAXIS   =                    2", "NAXIS1  =                    4",
                                            "NAXIS2  =                    3"};
    std::vector<std::string> foreign = image;
    for (const char* c : {"BZERO   =                32768", "OBJECT  = 'a long name that goes on &'",
                          "CONTINUE  'and on' / the object", "OBSERVER= 'O''Neil'          / who",
                          "DATE-OBS= '2002-07-30T21:15:00'", "EXPTIME =              6.0D+01 / seconds",
                          "GAIN    = 100 / gain", "COMMENT a / b", "COMMENT ,lettered", "HISTORY h",
                          "        xyz", "CTYPE1  = 'RA---CAR'", "CRVAL1  =                 10.0",
                          "CRVAL2  =                 20.0", "CDELT1  =                0.004", "DRIFTSCN= '+Y'",
                          "CONTINUE  'orphan'", "HIERARCH ESO DET = 1"})
        foreign.push_back(c);

    // The header this program writes for its default items.
    std::string ours;
    {
        const std::string path = TempName("seed");
        TFileInfo fi;
        fi.SetWidth(4);
        fi.SetHeight(3);
        fi.SetRightAscension(10);
        fi.SetDeclination(20);
        fi.SetFocalLength(80);
        fi.SetXPixelSize(0.009);
        fi.SetYPixelSize(0.009);
        Write(path, std::string(5760 + 2880, '\0'));
        fi.SetFileName(path);
        fi.WriteFileInfo(path, 1);
        kp::ReadWholeFile(path, ours);
        std::remove(path.c_str());
    }
    std::vector<std::string> bitpix = image;
    bitpix[1] = "BITPIX  =                  -32";
    // Another program's solution with a card of control bytes, in a form the
    // writer writes anew.
    std::vector<std::string> damaged = image;
    for (const char* c :
         {"CTYPE1  = 'RA---TAN'", "CTYPE2  = 'DEC--TAN'", "CRVAL1  =                 10.0",
          "CRVAL2  =                 20.0", "CDELT1  =              -0.0003", "CDELT2  =               0.0003",
          "RADESYS= '\x01"
          "FK5'",
          "OBJECT  = 'M\x1B"
          "42'"})
        damaged.push_back(c);
    const std::vector<std::string> seeds = {Header(image), Header(foreign), ours, Header(bitpix), Header(damaged)};
    for (size_t i = 0; i < seeds.size(); ++i)
        if (!Write(dir + "/seed" + std::to_string(i), seeds[i]))
            return 1;
    return 0;
}

#else

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    (void)TFitsFileInfo::ParseCards(bytes.data(), bytes.size());

    TFitsFileInfo f;
    if (f.LoadFromBytes(bytes) != 0) {
        if (f.KeyValues.Count() != 0 || f.HeaderState != 0)
            __builtin_trap();
        return 0;
    }
    if (f.HeaderSize % TFitsFileInfo::BlockSize != 0 || static_cast<size_t>(f.HeaderSize) > size)
        __builtin_trap();

    TFileInfo fi;
    *fi.FitsHeader = f;
    try {
        fi.FitsToSbigInfo();
        fi.SbigToFitsInfo();
    } catch (const kp::EConvertError&) {
        return 0;
    }
    // What the writer makes of it must read again, with the same image size.
    const std::string path = TempName("run");
    if (!Write(path, bytes))
        return 0;
    const int saved = fi.FitsHeader->SaveFileInfo(path, -1);
    TFitsFileInfo back;
    const int read = saved == 0 ? back.LoadFromBytes([&] {
        std::string b;
        kp::ReadWholeFile(path, b);
        return b;
    }())
                                : 0;
    std::remove(path.c_str());
    if (saved != 0 || read != 0)
        __builtin_trap();
    // A kept card keeps its own spelling of the number ("04").
    if (kp::StrToIntDef(kp::Trim(back.KeyValues.Values("NAXIS1")), -1) != fi.GetWidth() ||
        back.HeaderSize != fi.FitsHeader->HeaderSize)
        __builtin_trap();
    // ... and the program opens it, with the sky another program's world
    // coordinates gave it.
    TFileInfo again;
    *again.FitsHeader = back;
    try {
        again.FitsToSbigInfo();
    } catch (const kp::EConvertError&) {
        __builtin_trap();
    }
    const auto near = [](long double a, long double b) {
        return a == b || std::fabs(a - b) <= 1e-9L * std::max<long double>(1, std::fabs(a));
    };
    long double ra = 0, dec = 0, ra2 = 0, dec2 = 0;
    const long double x = fi.GetWidth() * 0.5L, y = fi.GetHeight() * 0.5L;
    const bool sky = fi.ForeignSkyAt(x, y, ra, dec);
    if (sky != again.ForeignSkyAt(x, y, ra2, dec2) || (sky && (!near(ra, ra2) || !near(dec, dec2))))
        __builtin_trap();
    return 0;
}

#endif
