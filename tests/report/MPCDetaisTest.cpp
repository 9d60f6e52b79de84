// The report header details and their file MPCDetais.ini.
#include "report/MPCDetais.h"

#include "platform/Paths.h"
#include "report/ReportFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The values include the awkward cases: blanks in front in MEA and several equals signs in ACK, so
// a reader that trims or splits at the wrong sign is caught.
void Fill(MPCDetais& d)
{
    d.COD = "500";
    d.CON1 = "A. Observer, Somewhere";
    d.CON2 = "[observer@example.org]";
    d.OBS = "A. Observer";
    d.MEA = "  B. Measurer";
    d.TEL = "0.5-m f/4 reflector + CCD";
    d.NET = "GSC-1.1";
    d.ACK = "Created a=b == c";
    d.AC2 = "second@example.org";
    d.SaveAtEnd = "1";
}

// Compares the ten fields but not Lines, which a test has to check for itself where it matters.
void ExpectSame(const MPCDetais& a, const MPCDetais& b)
{
    EXPECT_EQ(a.COD, b.COD);
    EXPECT_EQ(a.CON1, b.CON1);
    EXPECT_EQ(a.CON2, b.CON2);
    EXPECT_EQ(a.OBS, b.OBS);
    EXPECT_EQ(a.MEA, b.MEA);
    EXPECT_EQ(a.TEL, b.TEL);
    EXPECT_EQ(a.NET, b.NET);
    EXPECT_EQ(a.ACK, b.ACK);
    EXPECT_EQ(a.AC2, b.AC2);
    EXPECT_EQ(a.SaveAtEnd, b.SaveAtEnd);
}

// Keys without a value are written too, in fixed order and with CR LF, so the file has the same
// ten lines whatever is filled in.
TEST(MPCDetais, EmptyFieldsWriteTheTenKeys)
{
    kt::TempDir dir;
    MPCDetais d;
    d.SaveToFile(dir.file("MPCDetais.ini"));
    EXPECT_EQ(kt::ReadFile(dir.file("MPCDetais.ini")),
              "COD=\r\nCON1=\r\nCON2=\r\nOBS=\r\nMEA=\r\nTEL=\r\nNET=\r\nACK=\r\nAC2=\r\nSaveAtEnd=\r\n");
}

TEST(MPCDetais, RoundTripKeepsBlanksAndEqualsSigns)
{
    kt::TempDir dir;
    MPCDetais written;
    Fill(written);
    written.SaveToFile(dir.file("d.ini"));
    MPCDetais read;
    read.LoadFromFile(dir.file("d.ini"));
    ExpectSame(read, written);
    EXPECT_EQ(read.Lines.Count(), 10);
}

TEST(MPCDetais, ReadsByKeyWhateverTheOrderCaseAndLineEnds)
{
    kt::TempDir dir;
    // Lower-case keys, other order, a foreign line, a repeated OBS (the first
    // counts), LF line ends and no final line end; no TEL line.
    kt::WriteFile(dir.file("d.ini"), "savEatend=0\nobs=First\nnote=x\nOBS=Second\nCod=J95\nACK=a=b\nnet= UCAC");
    MPCDetais d;
    // Set beforehand to show that loading replaces the whole record: a key absent from the file
    // empties its field instead of leaving the old value.
    d.TEL = "old telescope";
    d.LoadFromFile(dir.file("d.ini"));
    EXPECT_EQ(d.COD, "J95");
    EXPECT_EQ(d.OBS, "First");
    EXPECT_EQ(d.ACK, "a=b");
    // Only the text up to the equals sign is the key; the blank after it belongs to the value.
    EXPECT_EQ(d.NET, " UCAC");
    EXPECT_EQ(d.SaveAtEnd, "0");
    EXPECT_EQ(d.TEL, "");
    EXPECT_EQ(d.CON1, "");
}

TEST(MPCDetais, ClearEmptiesTheFieldsAndKeepsLines)
{
    kt::TempDir dir;
    MPCDetais d;
    Fill(d);
    // Lines is filled from the fields here and is not tied to them afterwards, so Clear leaves
    // "COD=500" in it.
    d.BuildLines();
    d.Clear();
    EXPECT_EQ(d.Lines.Count(), 10);
    EXPECT_EQ(d.Lines[0], "COD=500");
    // Saving writes the cleared fields, not the old Lines, so the lines have to be built again on
    // the way.
    d.SaveToFile(dir.file("d.ini"));
    EXPECT_EQ(kt::ReadFile(dir.file("d.ini")),
              "COD=\r\nCON1=\r\nCON2=\r\nOBS=\r\nMEA=\r\nTEL=\r\nNET=\r\nACK=\r\nAC2=\r\nSaveAtEnd=\r\n");
}

TEST(MPCDetais, FailedLoadChangesNothing)
{
    kt::TempDir dir;
    MPCDetais d;
    Fill(d);
    d.BuildLines();
    // The copy holds the fields and Lines as they were, so both can be compared after the
    // exception.
    MPCDetais before = d;
    EXPECT_THROW(d.LoadFromFile(dir.file("missing.ini")), kp::EFOpenError);
    ExpectSame(d, before);
    EXPECT_EQ(d.Lines.Lines(), before.Lines.Lines());
}

TEST(MPCDetais, FailedSaveRaisesAndKeepsTheOldFile)
{
    kt::TempDir dir;
    kt::WriteFile(dir.file("blocker"), "a file, not a folder");
    MPCDetais d;
    Fill(d);
    // A regular file stands where the folder should be, so the path cannot be created whatever
    // rights the user has.
    EXPECT_THROW(d.SaveToFile(dir.file("blocker") + "/MPCDetais.ini"), EFCreateError);
    EXPECT_EQ(kt::ReadFile(dir.file("blocker")), "a file, not a folder");
}

TEST(MPCDetais, DefaultFileLivesInTheDefaultsFolder)
{
    const std::string path = MPCDetaisPath();
    EXPECT_EQ(path, kp::ProgramFolder() + "MPC_Defaults/MPCDetais.ini");
    EXPECT_EQ(ObjectsDefaultsPath(), kp::ProgramFolder() + "MPC_Defaults/RepObDe.ini");
    // A first run has no defaults folder yet; saving makes it.
    kp::DeleteFile(path);
    MPCDetais d;
    Fill(d);
    // The old file was deleted above, so what is read back can only come from this save.
    d.SaveToFile(path);
    MPCDetais read;
    read.LoadFromFile(path);
    ExpectSame(read, d);
}

} // namespace
