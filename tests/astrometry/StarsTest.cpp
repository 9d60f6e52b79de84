// Star records, the star lists and the reference-star file.
#include "astrometry/Stars.h"
#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One 20-byte field: the text, then NUL bytes.
std::string Field(const std::string& text)
{
    // A text of 20 characters or more fills the field completely and leaves no terminating NUL,
    // which the test of unterminated fields relies on.
    std::string f = text.substr(0, 20);
    f.resize(20, '\0');
    return f;
}

std::string Header(const std::string& n, const std::string& ra0 = "100.5", const std::string& dec0 = "-20.25",
                   const std::string& bg = "512")
{
    // The count comes first among the parameters but last in the file. Four fields of 20 bytes
    // make the header 80 bytes long.
    return Field(ra0) + Field(dec0) + Field(bg) + Field(n);
}

// An entry in the order of the file's fields, each given as its text.
std::string Entry(const std::string& kind, const std::string& name, const std::string& xMm = "1.5")
{
    // The 21 fields of 20 bytes make an entry 420 bytes long. The name is field 3 and xMm field 4;
    // a later test cuts field 4 out by that position.
    const std::string fields[21] = {kind,    "0",    "0",  name,     xMm,      "-2.25",      "101",
                                    "-19.5", "10",   "20", "7",      "1234.5", "12.3",       "7",
                                    "8",     "2024", "3",  "14.625", "5",      "4000000000", "9"};
    std::string out;
    for (const std::string& f : fields)
        out += Field(f);
    return out;
}

void AddTestStar(TStars& s, int kind, const std::string& name, long double error = 0)
{
    // The 12 near the end is the magnitude that the MagCalc test measures against. An ASSERT
    // inside a helper leaves only the helper, so the calling test goes on after a failure here.
    ASSERT_EQ(s.AddStar(kind, name, 1, 2, 3, 4, 5, 6, 2024, 3, 14.5L, 1000, 12, 1), 1);
    // AddStar has no parameter for the error, so it is set on the record just appended.
    s.StarList.back().Star->Error = error;
}

} // namespace

TEST(StarRecords, ValuesConstructorsAndAssign)
{
    // Nearly all arguments differ from one another, so that two swapped in the constructor would
    // show up in the checks below.
    const TAStarOutput o(1, 1.5L, -2.5L, 0.01L, -0.02L, 101, -19, 0.7L, 10, 20, 2024, 3, 14.25L, 0.3L, -0.4L, 900,
                         12.5L, 12.7L, 4, 11, 12);
    EXPECT_EQ(o.XStd, 0.01L);
    EXPECT_EQ(o.YStd, -0.02L);
    EXPECT_EQ(o.Error, 0.7L);
    EXPECT_EQ(o.MagCalc, 12.7L);
    EXPECT_EQ(o.Spare6, 11u);
    EXPECT_EQ(o.RACalc, 0);

    // The copy gets nonzero values in RACat and Spare1, which makes the zeros expected in the
    // report row proof that Assign skips them.
    TAStarOutput withCat = o;
    withCat.RACat = 5;
    withCat.Spare1 = 3;
    withCat.Spare3 = 2;
    TAStarOutputReport row;
    row.Assign(withCat, "K24A00B", "/data/scan.fit");
    EXPECT_EQ(row.ObjectName, "K24A00B");
    EXPECT_EQ(row.ImageFile, "/data/scan.fit");
    EXPECT_EQ(row.RA, 101);
    EXPECT_EQ(row.Dec, -19);
    EXPECT_EQ(row.Day, 14.25L);
    EXPECT_EQ(row.ErrDEC, -0.4L);
    EXPECT_EQ(row.Spare3, 2);
    EXPECT_EQ(row.Spare7, 12u);
    // Not carried into a report row.
    EXPECT_EQ(row.RACat, 0);
    EXPECT_EQ(row.Spare1, 0);
    EXPECT_EQ(row.XStd, 0);
}

TEST(StarLists, LimitAndDeletion)
{
    TStars s;
    s.MaxNumberRefStars = 2;
    AddTestStar(s, 1, "a");
    AddTestStar(s, 0, "b");
    // The list holds one star of kind 1 and one of kind 0, and the limit of 2 already refuses a
    // third: all entries count, whatever their kind.
    EXPECT_EQ(s.AddStar(1, "c", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(s.StarList.size(), 2u);

    TStars p;
    // 0.4, 0.6, 0.6, 0.5 above 0.5: both neighbours go.
    for (long double e : {0.4L, 0.6L, 0.6L, 0.5L})
        AddTestStar(p, 1, "r", e);
    // The result is the number removed. An error equal to the limit stays, and the two neighbours
    // catch a loop that steps past the entry moving into a deleted one's place.
    EXPECT_EQ(p.DeleteRefStarsWithPosError(0.5L), 2);
    ASSERT_EQ(p.StarList.size(), 2u);
    EXPECT_EQ(p.StarList[0].Star->Error, 0.4L);
    EXPECT_EQ(p.StarList[1].Star->Error, 0.5L);

    TStars m;
    // Against the magnitude 12 the differences are 0, 1.5, 1.6 and 0.9.
    for (long double calc : {12.0L, 13.5L, 10.4L, 12.9L}) {
        AddTestStar(m, 1, "m");
        m.StarList.back().Star->MagCalc = calc;
    }
    EXPECT_EQ(m.DeleteRefStarsWithMagError(1), 2); // |MagCalc - 12| above 1: 13.5, 10.4

    TStars k;
    AddTestStar(k, 1, "ref");
    AddTestStar(k, 0, "obj");
    AddTestStar(k, 7, "other kind");
    // Of three stars only the one of kind 0 is left, yet the result is 1. The star of kind 7 goes
    // as well without being counted, so the result cannot be used to work out the new list size.
    EXPECT_EQ(k.DeleteReferenceStars(), 1);
    ASSERT_EQ(k.StarList.size(), 1u);
    EXPECT_EQ(k.StarList[0].Name, "obj");

    k.AddOutput2(1, "x", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2);
    EXPECT_NE(k.LastOutput, nullptr);
    k.ClearOutput();
    // The pointer must be reset together with the output list, or it would still name a record
    // that has been cleared.
    EXPECT_EQ(k.LastOutput, nullptr);
}

TEST(ReferenceStarFile, WrittenBytesFollowTheLayout)
{
    kt::TempDir dir;
    TStars s;
    s.RA0 = 100.5L;
    s.Dec0 = -20.25L;
    s.Background = 512;
    // An empty list is saved successfully too, as a bare header with a count of 0.
    EXPECT_EQ(s.SaveToFile(dir.file("empty.bin")), 1);
    EXPECT_EQ(kt::ReadFile(dir.file("empty.bin")), Header("0"));

    ASSERT_EQ(s.AddStar(1, "GSC 1032 634", 1.5L, -2.25L, 101, -19.5L, 10, 20, 2024, 3, 14.625L, 1234.5L, 12.3L, 5), 1);
    TAStar& st = *s.StarList[0].Star;
    st.Spare3 = 7;
    st.Spare4 = 7;
    st.Spare5 = 8;
    // Above the largest signed 32-bit value of 2147483647, so it must be stored and printed as
    // unsigned.
    st.Spare6 = 4000000000u;
    st.Spare7 = 9;
    ASSERT_EQ(s.SaveToFile(dir.file("one.bin")), 1);
    // The layout built by hand from the file's description.
    EXPECT_EQ(kt::ReadFile(dir.file("one.bin")), Header("1") + Entry("1", "GSC 1032 634"));
}

TEST(ReferenceStarFile, RoundTripKeepsWhatTheFileHolds)
{
    kt::TempDir dir;
    TStars s;
    s.RA0 = 278.4L;
    s.Dec0 = 12.5L;
    s.Background = 480;
    // The name is longer than a field. It comes back cut to 19 characters because the writer keeps
    // the last byte for a NUL.
    ASSERT_EQ(s.AddStar(1, "A name of 25 characters.", -8.99999999999181e-05L, 8.99999999999181e-05L, 359.99999L,
                        -0.000012345678L, 382.25L, 123456.75L, 2024, 12, 31.99999L, 55000.5L, 14.1L, 3),
              1);
    TAStar& w = *s.StarList[0].Star;
    w.Spare1 = 11;
    w.Spare2 = -12;
    w.Spare3 = 7;
    w.Spare4 = 7;
    w.Spare5 = -1e-30L;
    // The highest unsigned 32-bit value, and in Spare7 the first one that no longer fits a signed
    // integer.
    w.Spare6 = 4294967295u;
    w.Spare7 = 2147483648u;
    w.Error = 3; // not stored
    ASSERT_EQ(s.AddStar(0, "Center", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(s.SaveToFile(dir.file("r.bin")), 1);

    TStars r;
    ASSERT_EQ(r.LoadFromFile(dir.file("r.bin")), 1);
    EXPECT_EQ(r.RA0, 278.4L);
    EXPECT_EQ(r.Background, 480);
    ASSERT_EQ(r.StarList.size(), 2u);
    EXPECT_EQ(r.StarList[0].Name, "A name of 25 charac");
    EXPECT_EQ(r.StarList[1].Name, "Center");
    const TAStar& g = *r.StarList[0].Star;
    EXPECT_EQ(g.Kind, 1);
    // Values of 20 characters in the general form keep their exponent.
    EXPECT_NEAR(static_cast<double>(g.XMm), -8.99999999999181e-05, 1e-17);
    // This text needs 20 characters and its negative twin 21, while the writer uses at most 19.
    // The last digits are therefore lost, which the tolerance allows for; losing part of the
    // exponent instead would change the value by powers of ten.
    EXPECT_NEAR(static_cast<double>(g.YMm), 8.99999999999181e-05, 1e-17);
    EXPECT_NEAR(static_cast<double>(g.RA), 359.99999, 1e-12);
    EXPECT_NEAR(static_cast<double>(g.Dec), -0.000012345678, 1e-18);
    EXPECT_EQ(g.YP, 123456.75L);
    EXPECT_EQ(g.Year, 2024);
    EXPECT_EQ(g.Month, 12);
    EXPECT_NEAR(static_cast<double>(g.Day), 31.99999, 1e-12);
    EXPECT_EQ(g.MagBand, 3);
    EXPECT_EQ(g.Spare1, 11);
    EXPECT_EQ(g.Spare2, -12);
    EXPECT_EQ(g.Spare3, 0); // written, not read back
    EXPECT_EQ(g.Spare4, 7);
    EXPECT_NEAR(static_cast<double>(g.Spare5), -1e-30, 1e-44);
    EXPECT_EQ(g.Spare6, 4294967295u);
    EXPECT_EQ(g.Spare7, 2147483648u);
    // Saved as 3 but absent from the file, so the loaded record has its initial 0.
    EXPECT_EQ(g.Error, 0);

    // Every text stays within 19 characters, so the 20th byte is a NUL.
    const std::string bytes = kt::ReadFile(dir.file("r.bin"));
    // Two stars give 80 + 2 * 420 = 920 bytes, that is 46 fields to look at.
    for (size_t f = 0; f < bytes.size() / 20; ++f)
        EXPECT_EQ(bytes[f * 20 + 19], '\0') << "field " << f;
}

TEST(ReferenceStarFile, WholeNumbersOfAnySizeRoundTrip)
{
    kt::TempDir dir;
    TStars s;
    // The smallest int is written as a subtraction because 2147483648 alone does not fit an int.
    // Nine and more digits matter here: a general format with six significant digits would turn
    // 123456789 into 1.23457e+08.
    for (const int v : {123456789, -123456789, 2147483647, -2147483647 - 1}) {
        AddTestStar(s, v, "k");
        s.StarList.back().Star->Spare1 = v;
        s.StarList.back().Star->Spare2 = v;
    }
    ASSERT_EQ(s.SaveToFile(dir.file("r.bin")), 1);
    TStars r;
    ASSERT_EQ(r.LoadFromFile(dir.file("r.bin")), 1);
    ASSERT_EQ(r.StarList.size(), s.StarList.size());
    for (size_t i = 0; i < s.StarList.size(); ++i) {
        const TAStar &a = *s.StarList[i].Star, &b = *r.StarList[i].Star;
        EXPECT_EQ(b.Kind, a.Kind);
        EXPECT_EQ(b.Spare1, a.Spare1);
        EXPECT_EQ(b.Spare2, a.Spare2);
    }
}

TEST(ReferenceStarFile, OverwriteKeepsTheOldLengthAndLoadsTheNewCount)
{
    kt::TempDir dir;
    TStars s;
    for (int i = 0; i < 5; ++i)
        AddTestStar(s, 1, "s" + std::to_string(i));
    ASSERT_EQ(s.SaveToFile(dir.file("r.bin")), 1);
    s.StarList.resize(3);
    ASSERT_EQ(s.SaveToFile(dir.file("r.bin")), 1);
    // Three stars need only 80 + 3 * 420 = 1340 bytes, but the file keeps its 2180. The two old
    // entries stay behind the new ones, so a reader must go by the count in the header and not by
    // the file size.
    EXPECT_EQ(kt::ReadFile(dir.file("r.bin")).size(), 80u + 5 * 420);

    TStars r;
    r.MaxNumberRefStars = 2; // the limit is not applied to a file
    ASSERT_EQ(r.LoadFromFile(dir.file("r.bin")), 1);
    EXPECT_EQ(r.StarList.size(), 3u);
    // Loading passed the limit of 2 with three stars; adding by hand still obeys it.
    EXPECT_EQ(r.AddStar(1, "more", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), -1);
}

TEST(ReferenceStarFile, FieldsAsOtherWritersLeaveThem)
{
    kt::TempDir dir;
    // A kind that is no integer reads as an object; a 20-character real with
    // no terminator and a 20-byte name with none are read whole.
    kt::WriteFile(dir.file("r.bin"),
                  Header("2") + Entry("abc", "12345678901234567890", "8.99999999999181e-05") + Entry("1", "x"));
    TStars r;
    ASSERT_EQ(r.LoadFromFile(dir.file("r.bin")), 1);
    ASSERT_EQ(r.StarList.size(), 2u);
    // The text "abc" gives kind 0 and does not make the load fail, unlike a real field that holds
    // no number.
    EXPECT_EQ(r.StarList[0].Star->Kind, 0);
    EXPECT_EQ(r.StarList[0].Name, "12345678901234567890");
    // Stopping one character early would read the exponent as e-0 and give about 9; running on
    // would take in the next field.
    EXPECT_NEAR(static_cast<double>(r.StarList[0].Star->XMm), 8.99999999999181e-05, 1e-17);
    // The second entry shows that the reader kept its place after the full fields.
    EXPECT_EQ(r.StarList[1].Star->Kind, 1);
}

TEST(ReferenceStarFile, BadFilesChangeNothing)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const std::string one = Entry("1", "a");
    std::string ten;
    for (int i = 0; i < 10; ++i)
        ten += one;
    // The files with odd counts hold enough entries for a lenient reading: three for "2.9", ten
    // for "1e1". Only the form of the number can then be the cause of the refusal. The empty real
    // field replaces field 4 by 20 NUL bytes, leaving the length right.
    const Case cases[] = {
        {"short header", Header("1").substr(0, 70), "the file is shorter than its header"},
        {"cut inside an entry", Header("1") + one.substr(0, 300), "the file does not hold the 1 stars it names"},
        {"count beyond the entries", Header("3") + one + one, "the file does not hold the 3 stars it names"},
        {"negative count", Header("-1") + one, "the file does not hold the -1 stars it names"},
        {"count no number", Header("x") + one, "the count 'x' is no whole number"},
        {"count with a fraction", Header("2.9") + one + one + one, "the count '2.9' is no whole number"},
        {"count in exponent form", Header("1e1") + ten, "the count '1e1' is no whole number"},
        {"empty real field", Header("1") + one.substr(0, 4 * 20) + Field("") + one.substr(5 * 20), "'' is no number"},
        {"header real no number", Header("1", "1O0.5") + one, "'1O0.5' is no number"},
    };
    kt::TempDir dir;
    for (const Case& c : cases) {
        kp::ScopedScriptedDialogs dlg;
        TStars r;
        r.RA0 = 1;
        // The list, the output and RA0 are filled beforehand, so a loader that cleared or assigned
        // anything before it had checked the whole file would be noticed.
        AddTestStar(r, 1, "kept");
        r.AddOutput(1, "out", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        kt::WriteFile(dir.file("bad.bin"), c.bytes);
        EXPECT_EQ(r.LoadFromFile(dir.file("bad.bin")), -1) << c.name;
        // Comparing the whole vector also demands that there is exactly one message per bad file.
        EXPECT_EQ(dlg.Messages(), std::vector<std::string>{" Error in reference star file " + dir.file("bad.bin") +
                                                           " : " + c.reason + " "})
            << c.name;
        ASSERT_EQ(r.StarList.size(), 1u) << c.name;
        EXPECT_EQ(r.StarList[0].Name, "kept") << c.name;
        EXPECT_EQ(r.OutputList.size(), 1u) << c.name;
        EXPECT_EQ(r.RA0, 1) << c.name;
    }

    kp::ScopedScriptedDialogs dlg;
    TStars r;
    AddTestStar(r, 1, "kept");
    // A missing file gives 0 and no message, while one that exists but cannot be used gives -1 and
    // a message. Callers can tell the two apart by the result.
    EXPECT_EQ(r.LoadFromFile(dir.file("missing.bin")), 0);
    EXPECT_EQ(r.StarList.size(), 1u);
    EXPECT_TRUE(dlg.Messages().empty());
    EXPECT_EQ(r.SaveToFile(dir.file("no such folder/r.bin")), 0);
}

TEST(ReferenceStarFile, APipeIsRefusedAtOnceByName)
{
    kt::TempDir dir;
    // Opening a pipe for reading normally blocks until someone opens it for writing, so a loader
    // that simply opened the path could hang. It has to find out the file type without waiting.
    kt::ScopedFifo fifo(dir.file("stars.bin"));
    kp::ScopedScriptedDialogs dlg;
    TStars r;
    AddTestStar(r, 1, "kept");
    // The pipe exists, so it counts as a bad file with -1 and not as a missing one with 0.
    EXPECT_EQ(r.LoadFromFile(fifo.path()), -1);
    EXPECT_FALSE(fifo.Fired()) << "the reader waited on the pipe";
    EXPECT_EQ(dlg.Messages(), std::vector<std::string>{" Error in reference star file " + fifo.path() +
                                                       " : it is not a regular file "});
    ASSERT_EQ(r.StarList.size(), 1u);
    EXPECT_EQ(r.StarList[0].Name, "kept");
}
