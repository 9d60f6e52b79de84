/*
 * Checks how a region and star number is read from text, and how the region file then reaches the
 * GSC cache in the program folder. The Fetch tests call FetchRegionFile with a temporary listed
 * folder and two shell scripts as the outside programs. A region is copied if the search finds it,
 * otherwise unpacked, and then converted. The scripts append to one log, so comparing its text
 * checks which programs ran, how often and in what order.
 */
#include "catalogues/RegionFetch.h"

#include "catalogues/SearchGSC_ASC_Files.h"
#include "platform/Paths.h"
#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"
#include "synthetic/CatalogueFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Accepted are two numbers parted by one or more spaces, with the region in 1 to 9537 and the star
// number at least 1. Leading blanks and a third number are refused. On refusal region must keep
// its old value, here -1.
TEST(ParseGSCNumber, RegionBlankNumber)
{
    const struct {
        const char* text;
        bool ok;
        int region, number;
    } cases[] = {{"1000 100", true, 1000, 100}, {"1000    100", true, 1000, 100}, {"9537 1", true, 9537, 1},
                 {"1 7", true, 1, 7},           {"1000", false, 0, 0},           {" 1000 100", false, 0, 0},
                 {"1000 100 7", false, 0, 0},   {"-5 100", false, 0, 0},         {"0 100", false, 0, 0},
                 {"9538 100", false, 0, 0},     {"1000 0", false, 0, 0},         {"abc def", false, 0, 0},
                 {"", false, 0, 0}};
    for (const auto& c : cases) {
        int region = -1, number = -1;
        EXPECT_EQ(ParseGSCNumber(c.text, region, number), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(region, c.region) << c.text;
            EXPECT_EQ(number, c.number) << c.text;
        } else {
            EXPECT_EQ(region, -1) << c.text;
        }
    }
}

TEST(CatalogueFolder, RelativeEntriesLieInTheProgramFolder)
{
    EXPECT_EQ(CatalogueFolder("/media/gsc"), "/media/gsc");
    // Backslashes become slashes before the program folder is put in front. The empty entry below
    // stays empty instead of turning into the program folder itself.
    EXPECT_EQ(CatalogueFolder("sample\\catalogue/gsc"), kp::ProgramFile("sample/catalogue/gsc"));
    EXPECT_EQ(CatalogueFolder(""), "");
}

// The cache, the listed folder and the stand-ins of the two outside programs,
// which log each start.
class Fetch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cache lies in the program folder, not in a TempDir, so files of an earlier test
        // would otherwise count as already fetched.
        fs::remove_all(kp::ProgramFile("GSC/"));
        search.SearchList = {folder.path()};
        search.Drives.clear();
        search.Tools.Unpack = bin.file("unpack");
        search.Tools.Convert = bin.file("convert");
        const std::string log = bin.file("log");
        // The script ignores its source argument except for logging it: the region it delivers is
        // the folder's 0042.GSC, even when that folder is no longer in SearchList.
        Script(search.Tools.Unpack, "echo \"unpack $1\" >> \"" + log + "\"\ncp \"" + folder.file("0042.GSC") +
                                        "\" \"$2\"\n");
        Script(search.Tools.Convert, "echo convert >> \"" + log + "\"\ncat \"$1\" > \"$2\"\n");
    }
    void Script(const std::string& path, const std::string& body)
    {
        kt::WriteFile(path, "#!/bin/sh\n" + body);
        ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    }
    std::string Log() const { return fs::exists(bin.file("log")) ? kt::ReadFile(bin.file("log")) : ""; }
    bool Cached(const char* name) const { return fs::exists(kp::ProgramFile(std::string("GSC/") + name)); }
    static std::string Region() { return kf::RegionFile(kf::SyntheticRegionRows({0, 2, 0, 2, 42}, 10, 3), 42); }

    kt::TempDir folder, bin, guide;
    TSearchGSC_ASC_Files search;
    kp::ScopedScriptedDialogs dialogs;
};

TEST_F(Fetch, CopiesFromTheListedFolderThenConverts)
{
    kt::WriteFile(folder.file("0042.GSC"), Region());
    EXPECT_EQ(FetchRegionFile(42, false, {}, search, "X()"), "");
    EXPECT_TRUE(Cached("0042.gsc"));
    EXPECT_TRUE(Cached("0042.gsa"));
    EXPECT_EQ(Log(), "convert\n");
    EXPECT_TRUE(dialogs.Messages().empty());
    // Both present: neither the copy nor a program runs again.
    EXPECT_EQ(FetchRegionFile(42, false, {}, search, "X()"), "");
    EXPECT_EQ(Log(), "convert\n");
}

TEST_F(Fetch, MissingRegionFileIsReportedWithTheCommandAndNothingRuns)
{
    EXPECT_EQ(FetchRegionFile(42, false, {}, search, "FindGSCStar1Click(TObject *Sender)"), "");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0], " Error in: \nvoid __fastcall TFormBildausschnitt::FindGSCStar1Click(TObject "
                                     "*Sender) \ncopying files to the current dir , error number: 1");
    EXPECT_FALSE(Cached("0042.gsc"));
    EXPECT_EQ(Log(), "");
}

TEST_F(Fetch, RegionFileCutShortNeverReachesTheCache)
{
    std::string cut = Region();
    // 8640 + 180 + 7 = 8827 bytes, which is no whole number of 2880-byte FITS blocks and stops 7
    // bytes into a 45-byte step.
    cut.resize(8640 + 45 * 4 + 7);
    kt::WriteFile(folder.file("0042.GSC"), cut);
    FetchRegionFile(42, false, {}, search, "X()");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_FALSE(Cached("0042.gsc"));
}

TEST_F(Fetch, GuideDiscUnpacksAndWithoutOneOnlyWhenAsked)
{
    kt::WriteFile(folder.file("0042.GSC"), Region());
    search.SearchList.clear();
    // No disc: "Add Reference Star, GSC Nr" unpacks nothing, the others unpack without one.
    FetchRegionFile(42, false, {"", "/no/such/disc"}, search, "X()");
    EXPECT_EQ(Log(), "");
    dialogs.Reset();
    FetchRegionFile(42, true, {}, search, "X()");
    // With no disc the source argument is empty, hence the blank left after "unpack".
    EXPECT_EQ(Log(), "unpack \nconvert\n");
    // With both files still cached the next call would start no program.
    fs::remove_all(kp::ProgramFile("GSC/"));
    fs::create_directories(guide.file("gsc"));
    kt::WriteFile(guide.file("gsc/n0000.lmp"), "x");
    // The absent first disc is passed over, and the result is the disc that was used. The log
    // still holds the two lines of the earlier run.
    EXPECT_EQ(FetchRegionFile(42, false, {"/no/such/disc", guide.path()}, search, "X()"), guide.path());
    EXPECT_EQ(Log(), "unpack \nconvert\nunpack " + guide.path() + "\nconvert\n");
    EXPECT_TRUE(Cached("0042.gsa"));
}

} // namespace
