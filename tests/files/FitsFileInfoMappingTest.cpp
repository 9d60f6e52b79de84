// The mappings between the SBIG items and the FITS keywords, through the
// header's reader and writer.
#include "files/Cxx.h"
#include "files/FileInfo.h"
#include "files/FitsFileInfo.h"

#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"
#include "synthetic/CatalogueFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {


// Keeps list order and repeats, so comparing the result with a literal vector checks the order of
// the keywords and that no extra one has slipped in.
std::vector<std::string> Names(const kp::TStringList& list)
{
    std::vector<std::string> n;
    for (int i = 0; i < list.Count(); ++i)
        n.push_back(list.Names(i));
    return n;
}

// 4 x 3 pixels, distinct bytes, padded to a block.
std::string Data()
{
    // 4 x 3 pixels of 2 bytes make 24 bytes, 0x20 to 0x37. As no value repeats among them, a lost,
    // swapped or shifted byte shows up in a plain string comparison.
    std::string d;
    for (int i = 0; i < 24; ++i)
        d += static_cast<char>(0x20 + i);
    // FITS files are built from blocks of 2880 bytes, so the 24 pixel bytes are filled up with
    // zeros to one full block.
    d.resize(2880, '\0');
    return d;
}

// A one-block header of another program: quotes, comments, COMMENT and
// HISTORY cards, a plate solution of its own.
std::vector<std::string> ForeignCards()
{
    //        1         2         3         4         5
    //2345678901234567890123456789012345678901234567890
    return {"SIMPLE  =                    T",
            "BITPIX  =                   16",
            "NAXIS   =                    2",
            "NAXIS1  =                    4",
            "NAXIS2  =                    3",
            "BZERO   =                32768",
            "DATE-OBS= '2002-07-30T21:15:00' / start",
            "INSTRUME= 'SBIG ST-8'",
            "EXPTIME =                  0.5 / seconds",
            "ORIGIN  = 'Acme Capture'",
            "BACKGRND= 'abc'",
            "TRAKTIME=                  500",
            "OBJECT  = 'M 42'",
            "CTYPE1  = 'RA---TAN'",
            "CTYPE2  = 'DEC--TAN'",
            "CRVAL1  =                 83.8",
            "CRVAL2  =                 -5.4",
            "CD1_1   =              -0.0002",
            "CD2_2   =               0.0002",
            "COMMENT FITS (Flexible Image Transport System) format is defined in",
            "COMMENT 'Astronomy and Astrophysics', volume 376, page 359",
            "HISTORY calibrated",
            "XBINNING=                    1 / binning",
            "YBINNING=                    1 / binning",
            "IMAGETYP= 'Light Frame'",
            "SWCREATE= 'Acme Capture 2.1'",
            "FILTER  = 'R'",
            "FOCALLEN=                 80.0"};
}

// The tests go one of two ways: set items, call SbigToFitsInfo and look at FitsHeader->KeyValues,
// or put a file into dir, call ReadFileInfo and look at the items. Tests that save a file read it
// back with a second TFileInfo, so that the values come from the disk and not from the object that
// wrote them. gtest builds a new fixture for each test, so dir and dialogs are not shared between
// tests.
class FitsMapping : public testing::Test {
protected:
    kt::TempDir dir;
    // Collects the messages the code under test would show. A test that compares Messages() with
    // an exact list calls Reset() just before the step it checks, so that earlier messages do not
    // count.
    kp::ScopedScriptedDialogs dialogs;

    // Returns the full path, so a call can stand directly inside ReadFileInfo(...).
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.file(name);
        kt::WriteFile(path, bytes);
        return path;
    }
    // A FITS file of this program: a placeholder where the header goes, then
    // the pixels, and the header written from the items.
    std::string WriteFits(TFileInfo& fi, const std::string& name)
    {
        // The placeholder is 5760 zero bytes, two FITS blocks. Only the 24 pixel bytes follow,
        // without the padding of Data().
        const std::string path = Write(name, std::string(5760, '\0') + Data().substr(0, 24));
        fi.SetFileName(path);
        // EXPECT and not ASSERT: a gtest ASSERT returns without a value, which does not compile in
        // a function that returns a string.
        EXPECT_EQ(fi.WriteFileInfo(path, 1), 0);
        return path;
    }
};

TEST_F(FitsMapping, DefaultHeaderRebuildsInTableOrderWithoutUnsetValues)
{
    TFileInfo fi;
    fi.SbigToFitsInfo();
    // A reference into the header object: after a further SbigToFitsInfo the same kv shows the
    // rebuilt list, so it need not be fetched again.
    const kp::TStringList& kv = fi.FitsHeader->KeyValues;
    EXPECT_EQ(Names(kv), (std::vector<std::string>{
                             "SIMPLE",   "BITPIX",   "NAXIS",    "NAXIS1",   "NAXIS2",   "BZERO",    "BSCALE",
                             "DATE",     "DATE-OBS", "TIME-OBS", "COMMENTA", "COMMENTB", "INSTRUME", "OBSERVER",
                             "ORIGIN",   "FILTER",   "BACKGRND", "RANGE",    "HISTORY1", "DATAMAX",  "DRIFTSCN",
                             "SHIFTIME", "DECLINAT", "RIGHTACE", "KINDIMG",  "COMMENT1", "COMMENT2", "COMMENT3",
                             "COMMENT4", "COMMENT5", "COMMENT6", "COMMENT7", "END"}));
    EXPECT_EQ(kv.Values("BZERO"), "32768.00000");
    EXPECT_EQ(kv.Values("BSCALE"), "1.00");
    // The default date 12/06/01 is month first; with the time 21:12:01.15 it becomes
    // 2001-12-06T21:12:01.15.
    EXPECT_EQ(kv.Values("DATE-OBS"), "2001-12-06T21:12:01.15");
    EXPECT_EQ(kv.Values("DRIFTSCN"), "+Y");
    // 1000 lies outside the -90 to 90 degrees of a declination. With this default the list above
    // holds no CTYPE, CRVAL or CRPIX entries, though DECLINAT itself is written.
    EXPECT_EQ(kv.Values("DECLINAT"), "1000.0000");
    EXPECT_EQ(kv.Values("COMMENT1"), "Sekunden je Reihe 0.17140030555676");
    // Compares the whole entry and not just its value, to show that COMMENT6 is present and empty.
    // The empty entry keeps its place between COMMENT5 and COMMENT7.
    EXPECT_EQ(kv[kv.IndexOfName("COMMENT6")], "COMMENT6=");

    const std::string first = kv.Text();
    // A second run on unchanged items must give the same text: entries are replaced and not
    // appended again.
    fi.SbigToFitsInfo();
    EXPECT_EQ(kv.Text(), first);
}

TEST_F(FitsMapping, SetPositionWritesTheDriftScanCoordinates)
{
    // Position, focal length and pixel size are all set here, since the expected scale and
    // reference pixel below are worked out from them.
    TFileInfo fi;
    fi.SetRightAscension(120);
    fi.SetDeclination(30);
    fi.SetFocalLength(80);
    fi.SetXPixelSize(0.009);
    fi.SetYPixelSize(0.009);
    fi.SbigToFitsInfo();
    const kp::TStringList& kv = fi.FitsHeader->KeyValues;
    EXPECT_EQ(kv.Values("CTYPE1"), "RA---CAR");
    EXPECT_EQ(kv.Values("CRVAL1"), "120.000");
    // The reference point sits on the equator, not at declination 30. The 30 degrees go into
    // CRPIX1 instead, which therefore lies far outside the image.
    EXPECT_EQ(kv.Values("CRVAL2"), "0.00");
    // The axes are described by the PC matrix below. The FITS standard does not allow CROTA
    // together with PC cards, so neither CROTA entry may remain.
    EXPECT_EQ(kv.IndexOfName("CROTA1"), -1);
    EXPECT_EQ(kv.IndexOfName("CROTA2"), -1);
    // The matrix 0 1 1 0 exchanges the axes: columns run along declination, lines along right
    // ascension.
    EXPECT_EQ(kv.Values("PC1_1") + " " + kv.Values("PC1_2") + " " + kv.Values("PC2_1") + " " + kv.Values("PC2_2"),
              "0.00 1.00 1.00 0.00");
    EXPECT_EQ(kv.Values("EQUINOX"), "2000.0000");
    // 120 degrees divided by 15 degrees per hour give 8 h 0 m 0 s.
    EXPECT_EQ(kv.Values("OBJCTRA"), " 8  0  0.000 ");
    EXPECT_EQ(kv.Values("OBJCTDEC"), "30  0  0.000 ");
    // 0.17140030555676 s / 3600 x 15.04108444", by hand: right ascension per line.
    EXPECT_EQ(kv.Values("CDELT1"), "0.0007161240191447");
    // The centre (382.5, 1432.5 from 0) holds the centre position; declination 0
    // lies 30 degrees of columns away.
    const long double chord = -std::atan(0.009L / 2032 * 382.5L) / 382.5L * 180 / M_PI;
    // The focal length of 80 inches is 2032 mm, so a 0.009 mm pixel spans about 0.000254 degrees.
    // The value is the mean over the 382.5 columns from the centre, and negative because
    // declination falls as the column number grows.
    EXPECT_NEAR(std::stold(kv.Values("CDELT2")), chord, 1e-15);
    // FITS counts pixels from 1, so the centre 382.5 becomes 383.5. 30 / chord is about -118217
    // columns; subtracting it puts the reference pixel near column 118600.
    EXPECT_NEAR(std::stold(kv.Values("CRPIX1")), 383.5L - 30 / chord, 1e-9);
    EXPECT_EQ(kv.Values("CRPIX2"), "1433.500000");

    // Mirrored parts carry no coordinates.
    fi.MirroredFlag = 1;
    // The flag takes effect only with this rebuild, which must also drop the coordinate entries
    // left by the first run and turn DRIFTSCN from +Y to -Y.
    fi.SbigToFitsInfo();
    EXPECT_EQ(kv.IndexOfName("CTYPE1"), -1);
    EXPECT_EQ(kv.IndexOfName("EQUINOX"), -1);
    EXPECT_EQ(kv.Values("DRIFTSCN"), "-Y");
}

TEST_F(FitsMapping, ExposureEditedAfterReadingIsWritten)
{
    TFileInfo fi;
    // SetExposure counts hundredths of a second: 6000 is 60 s.
    fi.SetExposure(6000);
    // Stands for the seconds a FITS read leaves in the object. At first both values agree; the
    // later SetExposure(3000) must win over the 60 held here, or an edited exposure would be saved
    // with its old value.
    fi.ExposureSeconds = 60;
    fi.SbigToFitsInfo();
    EXPECT_EQ(fi.FitsHeader->KeyValues.Values("EXPTIME"), "60.00");
    EXPECT_EQ(fi.FitsHeader->KeyValues.Values("COMMENTC"),
              ", SHIFTIME * CCDHEIGH, time to shift all lines from the CCD ");
    fi.SetExposure(3000);
    fi.SbigToFitsInfo();
    EXPECT_EQ(fi.FitsHeader->KeyValues.Values("EXPTIME"), "30.00");
    EXPECT_EQ(fi.FitsHeader->KeyValues.Values("EXPOSURE"), "30.00");
}

TEST_F(FitsMapping, MalformedDateLeavesTheDatesOut)
{
    TFileInfo fi;
    // Has the mm/dd/yy layout but no digits, so it fails in the conversion. The result is one
    // message for both keywords, and neither gets a made-up date.
    fi.SetDate("ab/cd/ef");
    dialogs.Reset();
    fi.SbigToFitsInfo();
    EXPECT_EQ(fi.FitsHeader->KeyValues.IndexOfName("DATE"), -1);
    EXPECT_EQ(fi.FitsHeader->KeyValues.IndexOfName("DATE-OBS"), -1);
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>{" Can not convert the Date ab/cd/ef , DATE and DATE-OBS are left out "});
}

// The drift values of every form of coordinates: the program's keywords where
// they are (its earlier files among them), else the standard cards, read in
// the earlier form or, with the exchanging matrix, in the one written now.
TEST_F(FitsMapping, DriftValuesFromKeywordsOrCards)
{
    const std::vector<std::string> base = {"SIMPLE  =                    T", "BITPIX  =                   16",
                                           "NAXIS   =                    2", "NAXIS1  =                    4",
                                           "NAXIS2  =                    3", "BZERO   =                32768",
                                           "DATE-OBS= '2002-07-30T21:15:00'", "PIXWIDTH=                0.009",
                                           "FOCALLEN=                 80.0", "CTYPE1  = 'RA---CAR'",
                                           "CTYPE2  = 'DEC--CAR'",            "CRVAL1  =                100.0",
                                           "CDELT2  =              -0.0002"};
    // The reference pixel (2, 1.5) is the centre of the 4 x 3 image counted from 0, so CRVAL2 is
    // directly the declination of the centre. CDELT1 contains the cosine of that declination.
    const std::vector<std::string> earlier = {"CRVAL2  =                 60.0", "CRPIX1  =                  2.0",
                                              "CRPIX2  =                  1.5", "CDELT1  =    0.004178079011110",
                                              "CROTA1  =                 90.0", "CROTA2  =                 90.0"};
    const std::vector<std::string> keywords = {"DRIFTSCN= '+Y'", "SHIFTIME=                  2.0",
                                               "DECLINAT=                 60.0", "RIGHTACE=                100.0"};
    // With CRPIX1 at 1 instead of 2 the centre lies one column from the reference, which at
    // -0.0002 degrees per column gives 59.9998.
    const long double offCentre = 60 + std::atan(std::tan(-0.0002L * M_PI / 180)) * 180 / M_PI;
    struct Row {
        const char* name;
        // Groups of cards added to base in this order. As the first card of a name counts, an
        // earlier group overrides a later one: {CRPIX1 = 1.0} before earlier replaces its CRPIX1
        // of 2.0. Cards in base cannot be overridden.
        std::vector<std::vector<std::string>> parts;
        double ra, dec;
    } rows[] = {
        {"earlier file", {earlier, keywords}, 100, 60},
        {"earlier file without SHIFTIME", {earlier, {"DRIFTSCN= '+Y'", "DECLINAT= 60.0", "RIGHTACE= 100.0"}}, 100, 60},
        // Moved reference pixel: the keyword, not the cards, gives the centre.
        {"keywords win", {{"CRPIX1  =                  1.0"}, earlier, keywords}, 100, 60},
        {"foreign plate carree", {{"CRPIX1  =                  1.0"}, earlier}, 100, static_cast<double>(offCentre)},
        {"written now, keywords stripped",
         {{"CRVAL2  =                  0.0", "CRPIX1  =             300003.0", "CRPIX2  =                  2.5",
           "CDELT1  =    0.008356158022222", "PC1_1   =                  0.0", "PC1_2   =                  1.0",
           "PC2_1   =                  1.0", "PC2_2   =                  0.0"}},
         100, 60},
    };
    for (const Row& r : rows) {
        std::vector<std::string> cards = base;
        // A card given twice counts once: the first.
        for (const auto& part : r.parts)
            for (const std::string& c : part) {
                // The first 8 columns of a card hold its keyword, so two cards are repeats when
                // these agree, whatever their values.
                bool seen = false;
                for (const std::string& d : cards)
                    seen = seen || d.substr(0, 8) == c.substr(0, 8);
                if (!seen)
                    cards.push_back(c);
            }
        // A new object for each row, so a value missed by the reader cannot be covered by the one
        // from the row before.
        TFileInfo fi;
        ASSERT_EQ(fi.ReadFileInfo(Write("f.fits", kf::HeaderOf(cards) + Data())), 0) << r.name;
        EXPECT_NEAR(fi.GetRightAscension(), r.ra, 1e-9) << r.name;
        // In the row written now the centre is column 3 counted from 1: (3 - 300003) x -0.0002 =
        // 60 degrees.
        EXPECT_NEAR(fi.GetDeclination(), r.dec, 1e-9) << r.name;
        // The sky turns 15.04108444" per second. Earlier form: 0.00417807901111 x 3600 /
        // (15.04108444 x cos 60) = 2. Form written now, with its reference on the equator and so
        // no cosine: 0.008356158022222 x 3600 / 15.04108444 = 2.
        EXPECT_NEAR(fi.GetSecondsPerLine(), 2.0, 1e-9) << r.name;
        EXPECT_EQ(fi.GetXPixelSize(), 0.009) << r.name;
        EXPECT_EQ(fi.GetFocalLength(), 80) << r.name;
    }
}

// Written as FITS and read back, the items return as they were: the comment
// positions hold with an empty Comment6, and the tracking time is not scaled.
TEST_F(FitsMapping, ItemsSurviveTheRoundTrip)
{
    TFileInfo fi;
    fi.SetWidth(4);
    fi.SetHeight(3);
    fi.SetTrackTime(5);
    fi.SetExposure(6000);
    fi.SetAnOtherNote("my other note");
    fi.SetUser1("origin text");
    fi.SetUser2("two");
    fi.SetUser3("three");
    // The value itself contains an equals sign, so it returns whole only if entries are split at
    // the first one.
    fi.SetUser4("Y2KYear=2001");
    // FITS writes a quote inside a string as two quotes; the reader has to turn them back into
    // one.
    fi.SetObserver("O'Neil");
    fi.SetRightAscension(120.5);
    fi.SetDeclination(-20.25);
    fi.SetFocalLength(80);
    fi.SetXPixelSize(0.009);
    fi.SetYPixelSize(0.009);
    fi.SourceFileName = "/home/observer/scans/a-rather-long-folder-name/and-more/m42.st7";
    const std::string path = WriteFits(fi, "round.fits");

    TFileInfo back;
    ASSERT_EQ(back.ReadFileInfo(path), 0);
    EXPECT_EQ(back.GetTrackTime(), 5);
    EXPECT_EQ(back.GetExposure(), 6000);
    EXPECT_EQ(back.GetAnOtherNote(), "my other note");
    EXPECT_EQ(back.GetComment6(), "");
    EXPECT_EQ(back.GetUser1(), "origin text");
    EXPECT_EQ(back.GetUser2(), "two");
    EXPECT_EQ(back.GetUser3(), "three");
    EXPECT_EQ(back.GetUser4(), "Y2KYear=2001");
    EXPECT_EQ(back.GetObserver(), "O'Neil");
    EXPECT_EQ(back.GetNote(), fi.GetNote());
    EXPECT_EQ(back.GetDate(), "12/06/01");
    EXPECT_EQ(back.GetTimeObs(), "21:12:01.15");
    EXPECT_EQ(back.GetRightAscension(), 120.5);
    EXPECT_EQ(back.GetDeclination(), -20.25);
    EXPECT_NEAR(back.GetSecondsPerLine(), 0.17140030555676, 1e-14);
    EXPECT_EQ(back.GetDriftScan(), "+Y");
    // The same two blocks as the placeholder in WriteFits, so the pixels stay where they were.
    EXPECT_EQ(back.HeaderSize, 5760);
    EXPECT_EQ(back.GetWidth(), 4);
    EXPECT_TRUE(back.GetIsFits());
    // The path has 63 characters; only its last 60 are kept, which drops "/ho" and saves the file
    // name at the end.
    EXPECT_EQ(back.FitsHeader->KeyValues.Values("COMMENT8"), fi.SourceFileName.substr(fi.SourceFileName.size() - 60));
}

TEST_F(FitsMapping, ForeignHeaderReadsAsFarAsItUsesTheNames)
{
    const std::string path = Write("foreign.fits", kf::HeaderOf(ForeignCards()) + Data());
    TFileInfo fi;
    ASSERT_EQ(fi.ReadFileInfo(path), 0);
    EXPECT_EQ(fi.GetDate(), "07/30/02");
    EXPECT_EQ(fi.GetTimeObs(), "21:15:00");
    // The camera type is what follows "SBIG "; Instrument keeps the whole text.
    EXPECT_EQ(fi.GetCameraType(), "ST-8");
    EXPECT_EQ(fi.Instrument, "SBIG ST-8");
    // EXPTIME 0.5 s in hundredths of a second.
    EXPECT_EQ(fi.GetExposure(), 50);
    EXPECT_EQ(fi.GetEachExposure(), 50);
    EXPECT_EQ(fi.ExposureSeconds, 0.5);
    // BACKGRND is 'abc' here. Text in this card does not refuse the file and raises no message,
    // unlike text in EXPTIME, which makes the read fail.
    EXPECT_EQ(fi.GetBackground(), 99);
    EXPECT_EQ(fi.GetSatLevel(), 65499);
    // The card says 500 and is divided by 100, whereas a file written by this program returns its
    // 5 unscaled.
    EXPECT_EQ(fi.GetTrackTime(), 5);
    EXPECT_EQ(fi.GetObject(), "M 42");
    EXPECT_EQ(fi.GetHistory(), "calibrated");
    EXPECT_NEAR(fi.GetCrota1(), 90.009, 1e-12);
    // Its COMMENT cards are its own: ORIGIN stays User_1, Note is not taken.
    EXPECT_EQ(fi.GetUser1(), "Acme Capture");
    EXPECT_EQ(fi.GetNote().rfind("Sekunden je Reihe ", 0), 0u);
    EXPECT_EQ(fi.HeaderSize, 2880);
    EXPECT_TRUE(dialogs.Messages().empty());

    struct Row {
        const char* instrume;
        // Without the leading "SBIG " no camera type is recognised and it reads "xxx", even for
        // "ST-8".
        const char* camera;
        const char* instrument;
    } rows[] = {{"'ST-8'", "xxx", "ST-8"}, {"'ST'", "xxx", "ST"}, {nullptr, "xxx", "unknown"}};
    for (const Row& r : rows) {
        std::vector<std::string> cards = ForeignCards();
        // Card 7 is INSTRUME. For the null row a COMMENT card takes its place, so the header has
        // no INSTRUME at all but the same number of cards.
        cards[7] = r.instrume ? std::string("INSTRUME= ") + r.instrume : std::string("COMMENT none");
        TFileInfo g;
        ASSERT_EQ(g.ReadFileInfo(Write("i.fits", kf::HeaderOf(cards) + Data())), 0);
        EXPECT_EQ(g.GetCameraType(), r.camera) << r.instrument;
        EXPECT_EQ(g.Instrument, r.instrument);
    }
}

// Saved, a foreign file keeps its own cards byte for byte, and its plate
// solution; the grown header moves the data, every byte of it intact.
TEST_F(FitsMapping, SavingAForeignFileKeepsItsCardsAndPixels)
{
    const std::string original = kf::HeaderOf(ForeignCards()) + Data();
    const std::string path = Write("foreign.fits", original);
    TFileInfo fi;
    ASSERT_EQ(fi.ReadFileInfo(path), 0);
    fi.SetObserver("me");
    ASSERT_EQ(fi.WriteFileInfo(path, 0), 0);
    // The 28 cards and END fit into one block of 36, but the entries added on saving need a
    // second. HeaderSize of the writing object must follow, as it tells where the pixels start.
    EXPECT_EQ(fi.HeaderSize, 5760);
    const std::string bytes = kt::ReadFile(path);
    ASSERT_EQ(bytes.size(), 5760u + 2880u);
    EXPECT_EQ(bytes.substr(5760), Data());
    for (const std::string& c : ForeignCards())
        if (c.rfind("BACKGRND", 0) != 0) {
            // BACKGRND is exempt because its text could not be read as a number, so its card is
            // not required to stay as it was.
            EXPECT_NE(bytes.substr(0, 5760).find(kf::CardText(c)), std::string::npos) << c;
        }
    EXPECT_EQ(bytes.find("COMMENT -"), std::string::npos);
    // The file has its own RA---TAN solution; a drift scan projection beside it would contradict
    // it.
    EXPECT_EQ(bytes.find("RA---CAR"), std::string::npos);

    TFileInfo back;
    ASSERT_EQ(back.ReadFileInfo(path), 0);
    EXPECT_EQ(back.HeaderSize, 5760);
    EXPECT_EQ(back.GetObserver(), "me");
    EXPECT_EQ(back.GetUser1(), "Acme Capture");
    // Still 5 after saving: the scaling of TRAKTIME must not be applied a second time.
    EXPECT_EQ(back.GetTrackTime(), 5);
}

// One loader object serves file after file: nothing of a FITS file reaches
// the SBIG file read next, and no line time of an SBIG drift scan reaches a
// FITS file without one.
TEST_F(FitsMapping, NothingCarriesOverBetweenFiles)
{
    TFileInfo sbig;
    // 3 seconds per line, deliberately different from the 2 that the FITS file below gives, so a
    // value carried over in either direction is noticed.
    sbig.SetShiftime(3);
    sbig.SetDeclination(30);
    sbig.SetNote("Sekunden je Reihe 3");
    const std::string sbigPath = dir.file("scan.st7");
    ASSERT_EQ(sbig.WriteFileInfo(sbigPath, 1), 0);

    std::vector<std::string> cards = ForeignCards();
    cards.push_back("CDELT1  =    0.004178079011110");
    cards.push_back("CRPIX1  =                  2.0");
    cards.push_back("CRPIX2  =                  1.5");
    // Card 16 is CRVAL2. At declination 60, with the reference pixel at the image centre, the
    // CDELT1 added above means 2 seconds per line.
    cards[16] = "CRVAL2  =                 60.0";
    const std::string fitsPath = Write("f.fits", kf::HeaderOf(cards) + Data());

    TFileInfo loader;
    ASSERT_EQ(loader.ReadFileInfo(sbigPath), 0);
    ASSERT_EQ(loader.ReadFileInfo(fitsPath), 0);
    EXPECT_NEAR(loader.GetSecondsPerLine(), 2.0, 1e-9);

    // The same object reads the SBIG file again; the checks that follow look for keywords, object
    // name, rotation and flags left from the FITS file.
    ASSERT_EQ(loader.ReadFileInfo(sbigPath), 0);
    EXPECT_EQ(loader.FitsHeader->HeaderState, 0);
    EXPECT_EQ(loader.FitsHeader->KeyValues.IndexOfName("IMAGETYP"), -1);
    EXPECT_EQ(loader.FitsHeader->KeyValues.IndexOfName("CD1_1"), -1);
    EXPECT_EQ(loader.FitsHeader->Bzero, 32768);
    EXPECT_EQ(loader.GetObject(), "");
    EXPECT_EQ(loader.Instrument, "CCD");
    EXPECT_EQ(loader.GetCrota1(), 0);
    EXPECT_EQ(loader.HeaderSize, 2048);
    EXPECT_FALSE(loader.GetIsFits());
    EXPECT_EQ(loader.FitsHeader->FitsDataFlag, 0);
    EXPECT_NEAR(loader.GetSecondsPerLine(), 3.0, 1e-12);
}

TEST_F(FitsMapping, RefusedFitsFileLeavesTheHeaderAsItWas)
{
    TFileInfo fi;
    ASSERT_EQ(fi.ReadFileInfo(Write("ok.fits", kf::HeaderOf(ForeignCards()) + Data())), 0);
    std::vector<std::string> cards = ForeignCards();
    // Card 1 is BITPIX; -32 means 32 bit floating point pixels in FITS.
    cards[1] = "BITPIX  =                  -32";
    const std::string bad = kf::HeaderOf(cards) + Data();
    const std::string badPath = Write("float.fits", bad);
    dialogs.Reset();
    EXPECT_EQ(fi.ReadFileInfo(badPath), -1);
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{" Can only read 16 bit FITS files, BITPIX is -32 "});
    // The refused read must leave the values of ok.fits in place, so the object still describes
    // the last file it read successfully.
    EXPECT_EQ(fi.GetObject(), "M 42");
    EXPECT_EQ(fi.FitsHeader->HeaderState, 3);

    // A value that is not a number where a number must be refuses the file.
    cards = ForeignCards();
    cards[8] = "EXPTIME = 'sixty'";
    dialogs.Reset();
    // The path is kept in a variable because the expected message quotes it.
    const std::string e = Write("e.fits", kf::HeaderOf(cards) + Data());
    EXPECT_EQ(fi.ReadFileInfo(e), -1);
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"EXPTIME=sixty in " + e + " is not a number"});
    EXPECT_EQ(fi.GetExposure(), 50);

    // Writing the header into a file it cannot read changes nothing there.
    EXPECT_EQ(fi.WriteFileInfo(badPath, 1), -1);
    // The whole file is compared, so a header partly written before the refusal would be noticed
    // too.
    EXPECT_EQ(kt::ReadFile(badPath), bad);
}

} // namespace

// A card the writer removes goes with its repeats: the repeat would become
// the header's card when the file is read again.
TEST_F(FitsMapping, RemovedCardsTakeTheirRepeatsWithThem)
{
    const std::vector<std::string> cards = {"SIMPLE  =                    T",
                                            "BITPIX  =                   16",
                                            "NAXIS   =                    2",
                                            "NAXIS1  =                    4",
                                            "NAXIS2  =                    3",
                                            "CTYPE1  = 'RA---CAR'",
                                            "CTYPE2  = 'DEC--CAR'",
                                            "CRVAL1  =                100.0",
                                            "CRVAL1  = 'not a number'",
                                            "CDELT1  =               0.0041",
                                            "CDELT2  =              -0.0002",
                                            "PC1_1   =                  0.0",
                                            "PC1_2   =                  1.0",
                                            "PC2_1   =                  1.0",
                                            "PC2_2   =                  0.0"};
    const std::string path = Write("repeated.fits", kf::HeaderOf(cards) + Data());
    TFileInfo fi;
    // Succeeds although the second CRVAL1 is text: only the first card of a name is read as its
    // value.
    ASSERT_EQ(fi.ReadFileInfo(path), 0);
    ASSERT_EQ(fi.WriteFileInfo(path, 0), 0);
    EXPECT_EQ(kt::ReadFile(path).find("not a number"), std::string::npos);
    TFileInfo back;
    // If only the first CRVAL1 had been removed, the text card would now be the first one and this
    // read would return -1.
    EXPECT_EQ(back.ReadFileInfo(path), 0);
}
