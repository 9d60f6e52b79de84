// FITS headers and pixels against tools nobody here wrote: fitsverify,
// astropy (io.fits with verify('exception'), astropy.wcs) and cfitsio. The
// foreign files are made by astropy and cfitsio at test time.
#include "files/FileInfo.h"
#include "files/FitsFileInfo.h"

#include "platform/ScriptedDialogs.h"
#include "platform/StringList.h"
#include "support/TestSupport.h"

#include <fitsio.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// astropy's view of a file: KEY=value lines (str of the value), COMMENT and
// HISTORY lines in order, the data as uint16 numbers, and for a header with
// CTYPE1 the world position of the centre pixel (NAXIS x 0.5 from 0).
const char* const AstropyDump = R"PY(
import sys
from astropy.io import fits
with fits.open(sys.argv[1]) as h:
    h.verify('exception')
    hdr = h[0].header
    for card in hdr.cards:
        k = card.keyword
        if k in ('COMMENT', 'HISTORY'):
            print(k + '>' + str(card.value))
        elif k:
            v = card.value
            print(k + '=' + (('T' if v else 'F') if isinstance(v, bool) else str(v)))
    d = h[0].data
    print('DATA=' + ' '.join(str(int(x) & 0xFFFF) for x in d.ravel()))
    if 'CTYPE1' in hdr:
        from astropy.wcs import WCS
        w = WCS(hdr)
        ra, dec = w.wcs_pix2world([[hdr['NAXIS1'] * 0.5, hdr['NAXIS2'] * 0.5]], 0)[0]
        print('WORLD=%.9f %.9f' % (ra, dec))
)PY";

// Runs AstropyDump on one file and keeps each printed line as an entry, so Values("KEY") finds the
// KEY=value lines. Commentary lines have '>' behind their keyword: "COMMENT>Y2KYear=2002" can not
// be taken for a card named Y2KYear.
kp::TStringList Astropy(const std::string& path)
{
    kp::TStringList l;
    l.SetText(kt::RunPython(AstropyDump, {path}));
    return l;
}

// The texts of one kind, COMMENT or HISTORY, in the order of the file. An empty card stays in the
// list as "", so an index in the result is the card's place among its kind.
std::vector<std::string> Commentary(const kp::TStringList& dump, const std::string& kind)
{
    std::vector<std::string> v;
    for (const std::string& line : dump.Lines())
        if (line.rfind(kind + ">", 0) == 0)
            v.push_back(line.substr(kind.size() + 1));
    return v;
}

// A negative count reads to the end of the file. A count past the end is cut short, but a start
// past the end makes substr throw.
std::string Bytes(const std::string& path, int64_t from, int64_t count = -1)
{
    const std::string b = kt::ReadFile(path);
    return b.substr(static_cast<size_t>(from), count < 0 ? std::string::npos : static_cast<size_t>(count));
}

// The pixels of a FITS file as this program shows them.
std::vector<uint16_t> Pixels(const TFileInfo& fi)
{
    // fi must have been read or written before: the name, the place of the data and the conversion
    // all come from it, so a HeaderSize that no longer fits the file shows up as wrong pixels.
    const int n = fi.GetWidth() * fi.GetHeight();
    const std::string raw = Bytes(fi.FileName, fi.HeaderSize, 2 * n);
    std::vector<uint16_t> v(static_cast<size_t>(n));
    // Copies what was read, not 2 * n bytes: in a file that is too short the missing pixels stay
    // 0.
    std::memcpy(v.data(), raw.data(), raw.size());
    // Works in place and takes bytes, not pixels. It goes through the file's own header, so the
    // same stored bytes give other numbers with another BZERO.
    fi.FitsHeader->FitsToHost(v.data(), 2 * n);
    return v;
}

// Writes the numbers as AstropyDump prints its DATA line, with one blank between them and none at
// the ends, so that pixels can be compared as text.
std::string Join(const std::vector<uint16_t>& v)
{
    std::string s;
    for (uint16_t x : v)
        s += (s.empty() ? "" : " ") + std::to_string(x);
    return s;
}

class FitsInterop : public testing::Test {
protected:
    kt::TempDir dir;
    kp::ScopedScriptedDialogs dialogs;
    // Twelve values for 4 x 3 pixels, with both ends of the 16 bit range and both sides of its
    // middle. With BZERO 32768 the file holds 0 as -32768, 32768 as 0 and 65535 as 32767.
    const std::vector<uint16_t> values = {0, 1, 2, 100, 1000, 32767, 32768, 40000, 65000, 65534, 65535, 7};

    // A FITS file of this program from SBIG items: pixels behind the place of
    // the header, then the header.
    std::string WriteOurs(TFileInfo& fi, const std::string& name)
    {
        // The size must match values, 4 x 3 = 12. FitsHeader is used below for the conversion,
        // after SbigToFitsInfo has run.
        fi.SetWidth(4);
        fi.SetHeight(3);
        fi.SbigToFitsInfo();
        // A copy, since HostToFits changes the numbers in place and values is what the tests
        // compare with.
        std::vector<uint16_t> rows = values;
        fi.FitsHeader->HostToFits(rows.data(), 2 * static_cast<int64_t>(rows.size()));
        // Room for two header blocks of 2880 bytes. The 24 bytes of pixels follow at 5760, without
        // the fill to a whole block, so what the validators see is the file as WriteFileInfo
        // leaves it.
        std::string bytes(5760, '\0');
        bytes.append(reinterpret_cast<const char*>(rows.data()), 2 * rows.size());
        const std::string path = dir.file(name);
        kt::WriteFile(path, bytes);
        fi.SetFileName(path);
        // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
        // returning a string does not allow.
        EXPECT_EQ(fi.WriteFileInfo(path, 1), 0);
        return path;
    }
};

TEST_F(FitsInterop, HeadersWeWritePassTheValidators)
{
    TFileInfo plain;
    const std::string plainPath = WriteOurs(plain, "default.fits");

    TFileInfo full;
    full.SetRightAscension(278.11719);
    full.SetDeclination(-12.5);
    full.SetFocalLength(80);
    full.SetXPixelSize(0.009);
    full.SetYPixelSize(0.009);
    full.SetExposure(6000);
    full.SetTemperature(-20.5);
    full.SetTrackTime(5);
    // The quote has to be doubled inside a FITS string and must come back single.
    full.SetObserver("O'Neil");
    // Longer than the 68 characters a string can have on one card, so it has to be continued on
    // further cards.
    full.SetObject("A long name of the object that does not fit on one card at all, not even close to it");
    full.SetTelescope("Newton 16\"");
    // The byte FC is not ASCII, which a FITS header can not hold; the comment is expected with '?'
    // in its place.
    full.SetAnOtherNote("J\xFCrgen's note");
    full.SetComment6("six");
    full.SetKindImg("DriftScan");
    // 61 characters, one more than the 60 that the header keeps, so the first slash is lost.
    full.SourceFileName = "/home/observer/scans/2002/07/30/m42-drift-scan-number-one.st7";
    const std::string fullPath = WriteOurs(full, "full.fits");

    for (const std::string& path : {plainPath, fullPath}) {
        kt::ExpectFitsVerified(path);
        const kp::TStringList dump = Astropy(path);
        EXPECT_EQ(dump.Values("DATA"), Join(values)) << path;
        EXPECT_EQ(dump.Values("BITPIX"), "16");
        EXPECT_EQ(dump.Values("BZERO"), "32768.0");
    }

    const kp::TStringList p = Astropy(plainPath);
    EXPECT_EQ(p.Values("DATE-OBS"), "2001-12-06T21:12:01.15");
    EXPECT_EQ(p.Values("DRIFTSCN"), "+Y");
    // 1000 is no declination: the item is still written as it is, but the cards for a position in
    // the sky, CRVAL1 and OBJCTDEC, are absent.
    EXPECT_EQ(p.Values("DECLINAT"), "1000.0");
    EXPECT_EQ(p.IndexOfName("CRVAL1"), -1);
    EXPECT_EQ(p.IndexOfName("OBJCTDEC"), -1);
    // Items without a text still have their cards, "-" or empty, so that those behind them keep
    // their places.
    EXPECT_EQ(Commentary(p, "COMMENT"),
              (std::vector<std::string>{",The Time and Date in UT the first line of the image file",
                                        ",   was read out form the CCD", "Sekunden je Reihe 0.17140030555676", "-",
                                        "-", "-", "Y2KYear=2002", "", "An other note"}));

    const kp::TStringList f = Astropy(fullPath);
    EXPECT_EQ(f.Values("OBSERVER"), "O'Neil");
    EXPECT_EQ(f.Values("OBJECT"), full.GetObject());
    EXPECT_EQ(f.Values("TELESCOP"), "Newton 16\"");
    // The program counts the exposure in hundredths of a second: 6000 is written as 60.0.
    EXPECT_EQ(f.Values("EXPTIME"), "60.0");
    EXPECT_EQ(f.Values("TRAKTIME"), "500");
    EXPECT_EQ(f.Values("CCD-TEMP"), "-20.5");
    EXPECT_EQ(f.Values("CTYPE1"), "RA---CAR");
    EXPECT_EQ(f.Values("CRVAL1"), "278.11719");
    EXPECT_EQ(f.IndexOfName("CROTA2"), -1);
    // The dump asks for pixel (4 x 0.5, 3 x 0.5) = (2, 1.5) counted from 0, which must be exactly
    // the position set above.
    EXPECT_EQ(f.Values("WORLD"), "278.117190000 -12.500000000");
    // 278.11719 / 15 = 18.541146 hours, which is 18 h 32.46876 min, or 18 h 32 min 28.126 s.
    EXPECT_EQ(f.Values("OBJCTRA"), "18 32 28.126");
    const std::vector<std::string> comments = Commentary(f, "COMMENT");
    // ASSERT, because the lines below index into the list.
    ASSERT_EQ(comments.size(), 11u);
    EXPECT_EQ(comments[8], "six");
    EXPECT_EQ(comments[9], "J?rgen's note");
    EXPECT_EQ(comments[10], full.SourceFileName.substr(full.SourceFileName.size() - 60));
}

// Files of other writers open with their values and pixels; saved, they keep
// their cards and every data byte, and stay valid.
TEST_F(FitsInterop, ForeignFilesOpenAndSaveWithoutLoss)
{
    // The script collects what is easily lost: a continued string, a quote, a slash inside
    // commentary and repeated HISTORY cards. Their number also fills most of the single header
    // block, so that the later save needs a second one. The second file is signed and has no
    // BZERO.
    const char* const make = R"PY(
import sys
import numpy as np
from astropy.io import fits
u = np.array([[0, 1, 2, 3], [32767, 32768, 40000, 65535], [9, 8, 7, 6]], dtype=np.uint16)
h = fits.PrimaryHDU(u)
h.header['OBJECT'] = ('M 42, the great nebula in Orion, observed with a very long name indeed, and more words to need CONTINUE', 'target')
h.header['OBSERVER'] = ("O'Neil", "who took it")
h.header['DATE-OBS'] = '2002-07-30T21:15:00'
h.header['EXPTIME'] = (0.5, 'seconds')
h.header['IMAGETYP'] = ('Light Frame', 'type')
h.header['COMMENT'] = 'FITS (Flexible Image Transport System) format is defined in'
h.header['COMMENT'] = "'Astronomy and Astrophysics', volume 376, page 359"
h.header['HISTORY'] = 'calibrated / dark subtracted'
for i in range(12):
    h.header['HISTORY'] = 'step %d of the reduction' % i
h.writeto(sys.argv[1])
s = np.array([[-5, 0, 5, 100], [-32768, 32767, 1, -1], [2, 3, 4, 5]], dtype=np.int16)
fits.PrimaryHDU(s).writeto(sys.argv[2])
)PY";
    const std::string u16 = dir.file("u16.fits"), i16 = dir.file("i16.fits");
    kt::RunPython(make, {u16, i16});
    const kp::TStringList before = Astropy(u16);

    TFileInfo fi;
    ASSERT_EQ(fi.ReadFileInfo(u16), 0);
    EXPECT_EQ(fi.HeaderSize, 2880);
    EXPECT_EQ(fi.GetObject(), before.Values("OBJECT"));
    EXPECT_EQ(fi.GetObserver(), "O'Neil");
    EXPECT_EQ(fi.GetDate(), "07/30/02");
    // 0.5 seconds in hundredths.
    EXPECT_EQ(fi.GetExposure(), 50);
    EXPECT_EQ(Join(Pixels(fi)), before.Values("DATA"));

    TFileInfo si;
    ASSERT_EQ(si.ReadFileInfo(i16), 0);
    EXPECT_EQ(si.FitsHeader->Bzero, 0);
    // astropy's signed values, the ones below 0 taken as 0.
    const std::string shown = "0 0 5 100 0 32767 1 0 2 3 4 5";
    // The dump masks with 0xFFFF, so -5 prints as 65531 and -32768 as 32768. This line shows what
    // is stored, while shown has what the program makes of it.
    EXPECT_EQ(Astropy(i16).Values("DATA"), "65531 0 5 100 32768 32767 1 65535 2 3 4 5");
    EXPECT_EQ(Join(Pixels(si)), shown);

    // The one-block header outgrows its block: the file is written anew.
    const std::string data = Bytes(u16, 2880);
    fi.SetObserver("Someone Else");
    ASSERT_EQ(fi.WriteFileInfo(u16, 0), 0);
    EXPECT_EQ(fi.HeaderSize, 5760);
    // From the new start to the end of the file, fill included: the data moved by one block, 2880
    // to 5760, without a byte changed.
    EXPECT_EQ(Bytes(u16, 5760), data);
    kt::ExpectFitsVerified(u16);
    const kp::TStringList after = Astropy(u16);
    EXPECT_EQ(after.Values("DATA"), before.Values("DATA"));
    EXPECT_EQ(after.Values("OBJECT"), before.Values("OBJECT"));
    EXPECT_EQ(after.Values("IMAGETYP"), "Light Frame");
    EXPECT_EQ(after.Values("OBSERVER"), "Someone Else");
    EXPECT_EQ(Commentary(after, "COMMENT"), Commentary(before, "COMMENT"));
    EXPECT_EQ(Commentary(after, "HISTORY"), Commentary(before, "HISTORY"));

    // Read again, the moved pixels are found where the header now ends.
    TFileInfo again;
    ASSERT_EQ(again.ReadFileInfo(u16), 0);
    // A fresh object, so the size comes from the file and not from what fi remembered after
    // saving.
    EXPECT_EQ(again.HeaderSize, 5760);
    EXPECT_EQ(Join(Pixels(again)), before.Values("DATA"));

    // Saving the header leaves the signed data as it is.
    ASSERT_EQ(si.WriteFileInfo(i16, 1), 0);
    kt::ExpectFitsVerified(i16);
    EXPECT_EQ(Astropy(i16).Values("DATA"), "65531 0 5 100 32768 32767 1 65535 2 3 4 5");
    // Pixels reads at si.HeaderSize, so this also holds the object to the place of the data after
    // its own save.
    EXPECT_EQ(Join(Pixels(si)), shown);
}

TEST_F(FitsInterop, CfitsioFilesReadAndReadBack)
{
    const std::string path = dir.file("cfitsio.fits");
    // cfitsio calls do nothing once status is above 0, so a single check after the last call
    // covers the whole chain.
    int status = 0;
    fitsfile* f = nullptr;
    fits_create_file(&f, path.c_str(), &status);
    // cfitsio takes NAXIS1 first: 4 wide and 3 high, where numpy has the shape (3, 4).
    long axes[2] = {4, 3};
    // USHORT_IMG is 16 bit data with BZERO 32768, so the values above 32767 fit.
    fits_create_img(f, USHORT_IMG, 2, axes, &status);
    // 72 characters, just over the 68 of one card.
    char object[] = "NGC 7000 with a name long enough to need the long string convention here";
    fits_write_key_longstr(f, "OBJECT", object, "target", &status);
    fits_write_key_longwarn(f, &status);
    int gain = 100;
    fits_write_key(f, TINT, "GAIN", &gain, "e-gain", &status);
    char origin[] = "Acme 'Capture'";
    fits_write_key(f, TSTRING, "ORIGIN", origin, "software", &status);
    fits_write_comment(f, "written by cfitsio", &status);
    fits_write_history(f, "no history", &status);
    std::vector<unsigned short> px = {0, 10, 20, 30, 40000, 50000, 60000, 65535, 1, 2, 3, 4};
    fits_write_img(f, TUSHORT, 1, 12, px.data(), &status);
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);

    TFileInfo fi;
    ASSERT_EQ(fi.ReadFileInfo(path), 0);
    EXPECT_EQ(fi.GetObject(), object);
    EXPECT_EQ(fi.GetEGain(), 100);
    // The program shows the ORIGIN card as its User1 item.
    EXPECT_EQ(fi.GetUser1(), origin);
    EXPECT_EQ(Pixels(fi), std::vector<uint16_t>(px.begin(), px.end()));
    fi.SetFocalLength(80);
    ASSERT_EQ(fi.WriteFileInfo(path, 1), 0);
    kt::ExpectFitsVerified(path);

    f = nullptr;
    fits_open_file(&f, path.c_str(), READONLY, &status);
    char value[FLEN_VALUE] = "", comment[FLEN_COMMENT] = "";
    double focal = 0;
    fits_read_key(f, TDOUBLE, "FOCALLEN", &focal, comment, &status);
    fits_read_key(f, TSTRING, "ORIGIN", value, comment, &status);
    char* longObject = nullptr;
    fits_read_key_longstr(f, "OBJECT", &longObject, comment, &status);
    std::vector<unsigned short> back(12);
    int anynul = 0;
    // A null value of 0 tells cfitsio not to look for undefined pixels.
    unsigned short nul = 0;
    fits_read_img(f, TUSHORT, 1, 12, &nul, back.data(), &anynul, &status);
    // Checked before longObject is used, which stays null if an earlier call failed.
    ASSERT_EQ(status, 0);
    EXPECT_EQ(focal, 80);
    EXPECT_EQ(std::string(value), origin);
    EXPECT_EQ(std::string(longObject), object);
    // cfitsio allocated the string, so cfitsio has to free it.
    fits_free_memory(longObject, &status);
    fits_close_file(f, &status);
    EXPECT_EQ(back, px);
}

// Images the program cannot show are refused with the value named, and
// nothing is written into them.
TEST_F(FitsInterop, OtherImagesAreRefusedAndLeftAlone)
{
    const char* const make = R"PY(
import sys
import numpy as np
from astropy.io import fits
fits.PrimaryHDU(np.zeros((3, 4), dtype=np.float32)).writeto(sys.argv[1])
fits.PrimaryHDU(np.zeros((2, 3, 4), dtype=np.int16)).writeto(sys.argv[2])
)PY";
    const std::string f32 = dir.file("f32.fits"), cube = dir.file("cube.fits");
    kt::RunPython(make, {f32, cube});
    struct Row {
        std::string path;
        const char* message;
    } rows[] = {{f32, " Can only read 16 bit FITS files, BITPIX is -32 "},
                {cube, " NAXIS is 3 , can only read FITS images with NAXIS 2 "}};
    // One object for both rows: the second read starts from what the first refusal left behind.
    TFileInfo fi;
    for (const Row& r : rows) {
        const std::string original = kt::ReadFile(r.path);
        // Clears the messages of the row before, so that the list below holds those of this read.
        dialogs.Reset();
        EXPECT_EQ(fi.ReadFileInfo(r.path), -1);
        EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{r.message});
        // After a refused read the same object must refuse to write as well; the comparison of the
        // whole file then shows that it was not touched before the refusal.
        EXPECT_EQ(fi.WriteFileInfo(r.path, 1), -1);
        EXPECT_EQ(kt::ReadFile(r.path), original);
    }
}

} // namespace
