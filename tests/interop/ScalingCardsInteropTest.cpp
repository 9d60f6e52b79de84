// Sources whose BZERO or BSCALE card is not in the standard form, and every
// derived FITS file made from them, judged by fitsverify, astropy and cfitsio.
// A source shows as the readers that agree on it show it; every derived file
// holds one standard BZERO and one BSCALE card, and all three read in it the
// values the program shows.
#include "files/BildN.h"
#include "files/BildNFixtures.h"

#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <fitsio.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Values = std::vector<long long>;

Values Widen(const std::vector<uint16_t>& px)
{
    return Values(px.begin(), px.end());
}

// One line of pixel values per file; derived files (all but the first) must
// pass astropy's own verification.
const char* const AstropyPixels = R"PY(
import sys, warnings
from astropy.io import fits
warnings.simplefilter('ignore')
for k, name in enumerate(sys.argv[1:]):
    with fits.open(name) as h:
        if k > 0:
            h.verify('exception')
        print(' '.join(str(int(x)) for x in h[0].data.ravel()))
)PY";

std::vector<Values> Astropy(const std::vector<std::string>& files)
{
    std::istringstream lines(kt::RunPython(AstropyPixels, files));
    std::vector<Values> out;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        Values v;
        for (long long x; in >> x;)
            v.push_back(x);
        out.push_back(v);
    }
    return out;
}

Values Cfitsio(const std::string& path)
{
    fitsfile* f = nullptr;
    int status = 0;
    fits_open_file(&f, path.c_str(), READONLY, &status);
    long axes[2] = {0, 0};
    fits_get_img_size(f, 2, axes, &status);
    std::vector<double> d(static_cast<size_t>(axes[0] * axes[1]));
    int anynul = 0;
    fits_read_img(f, TDOUBLE, 1, static_cast<LONGLONG>(d.size()), nullptr, d.data(), &anynul, &status);
    int closing = 0;
    fits_close_file(f, &closing);
    EXPECT_EQ(status, 0) << path;
    return Values(d.begin(), d.end());
}

// The header's cards that a reader may take for `key`: columns 1-8 up to a
// '=', trimmed, in any case.
std::vector<std::string> CardsOf(const std::string& path, const std::string& key)
{
    const std::string bytes = kt::ReadFile(path);
    std::vector<std::string> found;
    for (size_t at = 0; at + 80 <= bytes.size(); at += 80) {
        const std::string card = bytes.substr(at, 80);
        std::string name = card.substr(0, std::min(card.find('='), size_t(8)));
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (name == key)
            found.push_back(card.substr(0, 10));
        if (card.rfind("END ", 0) == 0)
            break;
    }
    return found;
}

struct Form {
    const char* name;
    std::vector<std::string> cards; // after NAXIS2
    bool asAstropy;                 // the source shows as astropy reads it
    bool asCfitsio;                 // ... as cfitsio reads it
};

void PrintTo(const Form& f, std::ostream* os)
{
    *os << f.name;
}

// 80-column ruler:
//  0        1         2         3
//  1234567890123456789012345678901
const Form Forms[] = {
    {"no blank after the '='", {"BZERO   =32768", "BSCALE  =                    1"}, false, true},
    {"a lower-case keyword", {"bzero   =  32768", "BSCALE  =                    1"}, true, false},
    {"'=' in column 6", {"BZERO= 32768", "BSCALE  =                    1"}, true, true},
    {"lower case, '=' in column 6", {"bzero= 32768"}, true, false},
    // No value card for the program and astropy; cfitsio reads 32768.
    {"'=' in column 6, no blank after it", {"BZERO=32768", "BSCALE  =                    1"}, true, false},
    // The program takes the first, both readers the last.
    {"two BZERO cards", {"BZERO   =                32768", "BZERO   =                    0"}, false, false},
    {"two BZERO cards, 0 first", {"BZERO   =                    0", "BZERO   =                32768"}, false, false},
    {"'=' in column 8 after blanks", {"BZERO  = 32768", "BSCALE  =                    1"}, true, false},
    // Shown without the scale, as the program shows every BSCALE.
    {"BSCALE 2", {"BZERO   =                32768", "BSCALE  =                    2"}, false, false},
};

class ScalingCards : public ::testing::TestWithParam<Form> {
protected:
    static constexpr int W = 9, H = 7;
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;

    // Stored values 1 to 30000: pixels with BZERO 32768 and without it alike.
    std::string WriteSource(const std::string& path) const
    {
        std::string h;
        for (const char* card :
             {"SIMPLE  =                    T", "BITPIX  =                   16", "NAXIS   =                    2",
              "NAXIS1  =                    9", "NAXIS2  =                    7"})
            h += fixture::Card(card);
        for (const std::string& card : GetParam().cards)
            h += fixture::Card(card);
        h += fixture::Card("END");
        h.resize(2880, ' ');
        for (int i = 0; i < W * H; ++i) {
            const uint16_t raw = static_cast<uint16_t>(fixture::PatternValue(i / W, i % W) % 30000 + 1);
            h += static_cast<char>(raw >> 8);
            h += static_cast<char>(raw & 0xFF);
        }
        h.resize((h.size() + 2879) / 2880 * 2880, '\0');
        kt::WriteFile(path, h);
        return path;
    }
};

TEST_P(ScalingCards, SourceAndEveryDerivedFileReadAlike)
{
    const Form& form = GetParam();
    const std::string source = WriteSource(dir.file("source.fits"));
    const std::vector<uint16_t> shown = fixture::AllPixels(source);
    TBildN image;
    fixture::Open(image, source);

    struct Derived {
        std::string what, path;
        Values expected;
    };
    std::vector<Derived> derived;
    auto twin = [&](const std::string& name) { return Widen(fixture::AllPixels(dir.file(name))); };

    ASSERT_EQ(image.WritePartOfImage(2, 4, dir.file("rows.fits")), 0);
    derived.push_back({"rows", dir.file("rows.fits"), Widen(fixture::Sub(shown, W, 0, 2, W, 6))});
    ASSERT_EQ(image.WritePartOfImageRect(TRect(1, 1, 8, 6), dir.file("rect.fits")), 0);
    derived.push_back({"rectangle", dir.file("rect.fits"), Widen(fixture::Sub(shown, W, 1, 1, 8, 6))});

    TCalibrationLines lines;
    dlg.inputAnswers = {"2", "2"};
    ASSERT_EQ(image.CreateDarkLine(dir.file("dark.fits"), lines), 0);
    ASSERT_EQ(image.CreateFlatLine(dir.file("flat.fits"), lines), 0);
    derived.push_back(
        {"dark line", dir.file("dark.fits"), Widen({lines.DarkLine.begin(), lines.DarkLine.begin() + W})});
    derived.push_back(
        {"flat line", dir.file("flat.fits"), Widen({lines.FlatLine.begin(), lines.FlatLine.begin() + W})});
    // A dark line that changes the image: half of each flat value.
    for (int c = 0; c < W; ++c)
        lines.DarkLine[c] = static_cast<uint16_t>(lines.FlatLine[c] / 2);

    // The SBIG twin of each computed image holds the values the program made.
    ASSERT_EQ(image.Enlarge3times(dir.file("big.st7")), 0);
    ASSERT_EQ(image.Enlarge3times(dir.file("big.fits")), 0);
    derived.push_back({"enlargement", dir.file("big.fits"), twin("big.st7")});
    ASSERT_EQ(image.DarkFlatLineCorrect(dir.file("cal.st7"), lines, 0, 1), 0);
    ASSERT_EQ(image.DarkFlatLineCorrect(dir.file("cal.fits"), lines, 0, 1), 0);
    derived.push_back({"correction", dir.file("cal.fits"), twin("cal.st7")});
    ASSERT_NE(twin("cal.st7"), Widen(shown));

    // The batch's way: the file itself, corrected in place.
    const std::string inPlace = dir.file("in-place.fits");
    std::filesystem::copy_file(source, inPlace);
    TBildN batch;
    fixture::Open(batch, inPlace);
    ASSERT_EQ(batch.DarkFlatLineCorrect(inPlace, lines, 0, 0), 0);
    derived.push_back({"correction in place", inPlace, twin("cal.st7")});

    std::vector<std::string> files{source};
    for (const Derived& d : derived)
        files.push_back(d.path);
    const std::vector<Values> astropy = Astropy(files);
    ASSERT_EQ(astropy.size(), files.size());

    EXPECT_EQ(astropy[0] == Widen(shown), form.asAstropy) << "source as astropy reads it";
    EXPECT_EQ(Cfitsio(source) == Widen(shown), form.asCfitsio) << "source as cfitsio reads it";
    for (size_t i = 0; i < derived.size(); ++i) {
        const Derived& d = derived[i];
        SCOPED_TRACE(d.what);
        kt::ExpectFitsVerified(d.path);
        EXPECT_EQ(astropy[i + 1], d.expected);
        EXPECT_EQ(Cfitsio(d.path), d.expected);
        EXPECT_EQ(CardsOf(d.path, "BZERO"), std::vector<std::string>{"BZERO   = "});
        EXPECT_EQ(CardsOf(d.path, "BSCALE"), std::vector<std::string>{"BSCALE  = "});
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, ScalingCards, ::testing::ValuesIn(Forms),
                         [](const ::testing::TestParamInfo<Form>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

} // namespace
