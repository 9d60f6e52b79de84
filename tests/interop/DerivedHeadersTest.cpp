// Derived FITS files of sources whose header holds what a FITS header cannot
// carry: a date that is no day of the calendar, a card with control bytes.
// Each derived file must pass fitsverify and astropy, and open in the program
// with the pixels and the sky it would have without what was left out.
#include "astrometry/OneStar.h"
#include "files/BildN.h"
#include "files/BildNFixtures.h"

#include "platform/NumText.h"
#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int W = 9, H = 7;

// 80-column ruler:
//  0        1         2         3
//  1234567890123456789012345678901
const std::vector<std::string> TanCards = {
    "CTYPE1  = 'RA---TAN'",           "CTYPE2  = 'DEC--TAN'",           "CRVAL1  =                 10.0",
    "CRVAL2  =                 20.0", "CRPIX1  =                  5.0", "CRPIX2  =                  4.0",
    "CDELT1  =              -0.0003", "CDELT2  =               0.0003",
};

// A FITS source of W x H pixels with the cards given after NAXIS2.
std::string FitsSource(const std::vector<std::string>& cards)
{
    std::string h;
    for (const char* card :
         {"SIMPLE  =                    T", "BITPIX  =                   16", "NAXIS   =                    2",
          "NAXIS1  =                    9", "NAXIS2  =                    7", "BZERO   =                32768"})
        h += fixture::Card(card);
    for (const std::string& card : cards)
        h += fixture::Card(card);
    h += fixture::Card("END");
    h.resize(2880, ' ');
    for (uint16_t v : fixture::Pattern(W, H)) {
        const uint16_t s = static_cast<uint16_t>(v - 32768);
        h += static_cast<char>(s >> 8);
        h += static_cast<char>(s & 0xFF);
    }
    h.resize((h.size() + 2879) / 2880 * 2880, '\0');
    return h;
}

struct Derived {
    std::string what, path;
    int left = 0, top = 0; // where its pixel (0, 0) lies in the source
    std::vector<std::string> messages;
};

// Every derived FITS file of image, in dir under the prefix given, with the
// messages each writer showed.
std::vector<Derived> WriteEveryDerivedFits(TBildN& image, const kt::TempDir& dir, const std::string& prefix,
                                           kp::ScopedScriptedDialogs& dlg)
{
    std::vector<Derived> out;
    auto run = [&](const char* what, int left, int top, auto write) {
        const std::string path = dir.file(prefix + what + ".fits");
        dlg.Reset();
        dlg.inputAnswers = {"2", "2"};
        EXPECT_EQ(write(path), 0) << what;
        out.push_back({what, path, left, top, dlg.Messages()});
    };
    TCalibrationLines lines;
    run("rows", 0, 2, [&](const std::string& p) { return image.WritePartOfImage(2, 4, p); });
    run("rectangle", 1, 1, [&](const std::string& p) { return image.WritePartOfImageRect(TRect(1, 1, 8, 6), p); });
    run("dark", 0, 0, [&](const std::string& p) { return image.CreateDarkLine(p, lines); });
    run("flat", 0, 0, [&](const std::string& p) { return image.CreateFlatLine(p, lines); });
    run("enlarged", 0, 0, [&](const std::string& p) { return image.Enlarge3times(p); });
    run("corrected", 0, 0, [&](const std::string& p) { return image.DarkFlatLineCorrect(p, lines, 0, 1); });
    return out;
}

const char* const AstropyCheck = R"PY(
import sys
from astropy.io import fits
for name in sys.argv[1:]:
    with fits.open(name) as h:
        h.verify('exception')
        print(name, 'DATE' in h[0].header, 'DATE-OBS' in h[0].header)
)PY";

// fitsverify and astropy accept every file, and none has a DATE or DATE-OBS.
void ExpectVerifiedWithoutDates(const std::vector<Derived>& derived)
{
    std::vector<std::string> paths;
    std::string expected;
    for (const Derived& d : derived) {
        kt::ExpectFitsVerified(d.path);
        paths.push_back(d.path);
        expected += d.path + " False False\n";
    }
    EXPECT_EQ(kt::RunPython(AstropyCheck, paths), expected);
}

// A date past its month's end (or no month at all) gives the open's message,
// and every derived FITS file leaves DATE and DATE-OBS out, with the message:
// as they stood, fitsverify and astropy refused them.
TEST(DerivedHeaders, ADateThatIsNoDateIsLeftOut)
{
    struct Source {
        const char* name;
        const char* sbigDate; // an SBIG source with this Date, else FITS
        const char* dateObs;
        const char* shown; // the Date as the program shows it
    } const sources[] = {
        {"sbig 30 February", "02/30/24", nullptr, "02/30/24"},
        {"sbig 31 June", "06/31/02", nullptr, "06/31/02"},
        {"fits 30 February", nullptr, "2024-02-30T21:15:00", "02/30/24"},
        {"fits month 13", nullptr, "2024-13-45T21:15:00", "13/45/24"},
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        kt::TempDir dir;
        kp::ScopedScriptedDialogs dlg;
        const std::string src = dir.file(s.sbigDate ? "scan.st7" : "scan.fits");
        if (s.sbigDate)
            fixture::WriteSbig(src, W, H, fixture::Pattern(W, H), [&](TFileInfo& fi) { fi.SetDate(s.sbigDate); });
        else
            kt::WriteFile(src, FitsSource({std::string("DATE-OBS= '") + s.dateObs + "'"}));
        const std::string message =
            std::string(" Can not convert the Date ") + s.shown + " , DATE and DATE-OBS are left out ";
        dlg.Reset();
        TBildN image;
        fixture::Open(image, src);
        EXPECT_EQ(dlg.Messages(), std::vector<std::string>{message});
        const std::vector<Derived> derived = WriteEveryDerivedFits(image, dir, "d-", dlg);
        for (const Derived& d : derived)
            EXPECT_EQ(d.messages, std::vector<std::string>{message}) << d.what;
        ExpectVerifiedWithoutDates(derived);
    }
}

// fitsverify's verdict on a file: its summary line.
std::string Verdict(const std::string& path)
{
    std::string out, err;
    kt::RunTool("/usr/bin/fitsverify", {path}, &out, &err);
    const size_t at = out.find("**** Verification found");
    return at == std::string::npos ? out + err : out.substr(at, out.find('\n', at) - at);
}

// The sky of a file at its pixel (x, y), as the program's window model has it;
// false where it has none.
bool SkyAt(const std::string& path, long double x, long double y, long double& ra, long double& dec)
{
    TFileInfo info;
    EXPECT_EQ(info.ReadFileInfo(path), 0) << path;
    TOneStar star;
    InitOneStarFromHeader(star, info);
    return star.PixelToSky(x, y, ra, dec) == 1;
}

// A card with control or NUL bytes, or a world coordinate's text card that is
// not ASCII, opens in the source as the program can read it; no derived file
// carries it (written with '?' it would read as
// another value, or none), and the message names it. Each derived file then
// opens as the same file of a source without the card does: same pixels,
// same sky, or no sky where that one has none.
TEST(DerivedHeaders, ACardWithControlBytesIsLeftOut)
{
    struct Row {
        const char* name;
        std::string card;
        const char* key;
        bool enlargementDrops; // a card of the solution, which no longer fits an enlargement
    } const rows[] = {
        // Only control bytes: read as no value, written as '????????'.
        {"number of control bytes", std::string("CRVAL2  =\x01\x00\x01\x00\x01\x00\x01\x00", 17), "CRVAL2", true},
        // Read as no frame (J2000), written as '@?FK07', a frame of none.
        {"frame with a NUL", std::string("RADESYS = '@\0FK07'", 18), "RADESYS", false},
        {"projection with a control byte", "CTYPE2  = 'DEC-\x01TAN'", "CTYPE2", true},
        {"text with an escape", "OBJECT  = 'M 42\x1B[0m'", "OBJECT", false},
        {"text with a delete", "OBJECT  = 'M 42\x7F'", "OBJECT", false},
        {"history with a bell", "HISTORY rang\x07 twice", "HISTORY1", false},
        // A control byte at an end, which a trim would take away: read as no
        // frame (not FK4), as the parts have none.
        {"frame with a control byte in front",
         "RADESYS = '\x01"
         "FK4'",
         "RADESYS", false},
        // Not ASCII, so read as no frame; as '?FK5' it would be a frame of none.
        {"frame in another code page",
         "RADESYS = '\xC6"
         "FK5'",
         "RADESYS", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        kt::TempDir dir;
        kp::ScopedScriptedDialogs dlg;
        std::vector<std::string> clean, damaged;
        for (const std::string& c : TanCards)
            if (c.compare(0, 8, r.card, 0, 8) != 0)
                clean.push_back(c);
        damaged = clean;
        damaged.push_back(r.card);
        kt::WriteFile(dir.file("clean.fits"), FitsSource(clean));
        kt::WriteFile(dir.file("damaged.fits"), FitsSource(damaged));
        TBildN twin, image;
        fixture::Open(twin, dir.file("clean.fits"));
        fixture::Open(image, dir.file("damaged.fits"));
        const std::vector<Derived> want = WriteEveryDerivedFits(twin, dir, "clean-", dlg);
        const std::vector<Derived> got = WriteEveryDerivedFits(image, dir, "damaged-", dlg);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const Derived& g = got[i];
            SCOPED_TRACE(g.what);
            // A source without CRVAL2 or CTYPE2 is incomplete, and so are its parts.
            EXPECT_EQ(Verdict(g.path), Verdict(want[i].path));
            EXPECT_NE(Verdict(g.path).find(" and 0 error(s)."), std::string::npos) << Verdict(g.path);
            std::vector<std::string> message{
                " Cards that a FITS header can not hold were left out: " + std::string(r.key) + " "};
            if (r.enlargementDrops && g.what == "enlarged")
                message.clear();
            EXPECT_EQ(g.messages, message);
            TFileInfo opened;
            ASSERT_EQ(opened.ReadFileInfo(g.path), 0) << "the program refuses its own file";
            int w = 0, h = 0, tw = 0, th = 0;
            EXPECT_EQ(fixture::AllPixels(g.path, &w, &h), fixture::AllPixels(want[i].path, &tw, &th));
            EXPECT_EQ(w, tw);
            EXPECT_EQ(h, th);
            for (const auto& [x, y] : {std::pair<int, int>{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {w / 2, h / 2}}) {
                long double ra = 0, dec = 0, tra = 0, tdec = 0;
                const bool sky = SkyAt(g.path, x, y, ra, dec);
                ASSERT_EQ(sky, SkyAt(want[i].path, x, y, tra, tdec)) << x << "," << y;
                EXPECT_EQ(ra, tra) << x << "," << y;
                EXPECT_EQ(dec, tdec) << x << "," << y;
            }
        }
        // ... and the source's sky at each part's pixel is the part's.
        for (const Derived& g : got) {
            long double ra = 0, dec = 0, sra = 0, sdec = 0;
            if (g.what != "rows" && g.what != "rectangle")
                continue;
            const bool sky = SkyAt(g.path, 2, 1, ra, dec);
            ASSERT_EQ(sky, SkyAt(dir.file("damaged.fits"), 2 + g.left, 1 + g.top, sra, sdec)) << g.what;
            EXPECT_NEAR(static_cast<double>(ra), static_cast<double>(sra), 1e-9) << g.what;
            EXPECT_NEAR(static_cast<double>(dec), static_cast<double>(sdec), 1e-9) << g.what;
        }
    }
}

} // namespace

// The program's own numbered comments are items read back by their place: a
// Note with a zero byte, which neither header can hold, leaves its place
// empty in a FITS part and its item empty in an SBIG part, with a message,
// and every other item reads back as itself (in an SBIG header the zero byte
// ended the text, so the part had no size; in a FITS one the items after the
// Note moved up one place).
TEST(DerivedHeaders, ANoteNoHeaderCanHoldLeavesItsPlaceEmpty)
{
    kt::TempDir dir;
    kp::ScopedScriptedDialogs dlg;
    const std::string src = dir.file("scan.fits");
    kt::WriteFile(src, FitsSource({"DRIFTSCN= '+Y'", std::string("COMMENT Sek\0 Reihe 0.2", 23), "COMMENT u1",
                                   "COMMENT u2", "COMMENT u3", "COMMENT u4", "COMMENT c6", "COMMENT another"}));
    TBildN image;
    fixture::Open(image, src);
    ASSERT_EQ(image.FileInfo.GetUser1(), "u1");
    for (const char* kind : {".fits", ".st7"}) {
        SCOPED_TRACE(kind);
        const std::string part = dir.file(std::string("part") + kind);
        dlg.Reset();
        ASSERT_EQ(image.WritePartOfImage(2, 4, part), 0);
        EXPECT_EQ(dlg.Messages(),
                  std::vector<std::string>{std::string(kind) == ".fits"
                                               ? " Cards that a FITS header can not hold were left out: COMMENT1 "
                                               : " Items that an SBIG header can not hold were left empty: Note "});
        TFileInfo back;
        ASSERT_EQ(back.ReadFileInfo(part), 0);
        EXPECT_EQ(back.GetWidth(), W);
        EXPECT_EQ(back.GetHeight(), 4);
        EXPECT_EQ(kp::Trim(back.GetNote()), "");
        EXPECT_EQ(back.GetUser1(), "u1");
        EXPECT_EQ(back.GetUser4(), "u4");
        EXPECT_EQ(back.GetAnOtherNote(), "another");
    }
}
