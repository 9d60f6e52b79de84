/*
 * Covers finding a region file on folders and discs, unpacking, converting or copying it into the
 * cache, and deleting cached files. FindRegionFile yields a path or "notfound", which
 * CopyRegionFileToCache takes; UnpackGSCTile and ConvertGSCTileToAct start the programs named in a
 * GSCToolPaths. The tests replace those programs by shell scripts and compare return values, cache
 * contents, log and dialogs. The cache is one folder shared by the tests, so the Unpacking fixture
 * empties it first.
 */
#include "catalogues/SearchGSC_ASC_Files.h"

#include "platform/Paths.h"
#include "platform/ScriptedDialogs.h"
#include "platform/StringList.h"
#include "support/TestSupport.h"
#include "synthetic/CatalogueFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string Cache()
{
    // The trailing slash is part of the result: callers append a bare file name to it.
    return kp::ProgramFile("GSC/");
}

std::string GoodRegion()
{
    return kf::RegionFile(kf::SyntheticRegionRows({0, 2, 0, 2, 123}, 20, 1), 123);
}

// ASSERT_EQ leaves only this helper when chmod fails; the calling test carries on with the failure
// recorded.
void MakeExecutable(const std::string& path, const std::string& script)
{
    kt::WriteFile(path, script);
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

TEST(ZoneDirectory, FollowsTheDiscLayout)
{
    // The cases sit on both sides of the borders: 593 and 594 part two northern zones, 4662 and
    // 4663 part north from south. Numbers below 1 fall into the first zone, while 9538, one past
    // the last region, gives "notfound".
    const struct {
        int region;
        const char* folder;
    } cases[] = {{-1, "N0000"},   {0, "N0000"},    {1, "N0000"},    {593, "N0000"},  {594, "N0730"},    {4662, "N8230"},
                 {4663, "S0000"}, {5259, "S0000"}, {9489, "S7500"}, {9537, "S8230"}, {9538, "notfound"}};
    for (const auto& c : cases)
        EXPECT_EQ(TSearchGSC_ASC_Files::ZoneDirectory(c.region), c.folder) << c.region;
}

class FindRegionFile : public ::testing::Test {
protected:
    // One byte is enough because the search goes by the name and existence of a file. Whether the
    // contents are complete is checked later, when it is copied.
    void Put(const std::string& relative)
    {
        const std::string path = dir.file(relative);
        fs::create_directories(fs::path(path).parent_path());
        kt::WriteFile(path, "x");
    }
    kt::TempDir dir;
};

// For an entry d the order is d/NNNN.GSC, d/GSC/zone/NNNN.GSC, d/zone/NNNN.GSC,
// then the mounted discs.
TEST_F(FindRegionFile, TriesTheEntryFormsInOrderThenTheDiscs)
{
    // Files are added from the last place searched to the first, so each new one must win over
    // those already there. Adding them the other way round would prove nothing, as the first would
    // win throughout. The entry "empty" does not exist and is passed over.
    TSearchGSC_ASC_Files search;
    search.SearchList = {dir.file("empty"), dir.file("cd")};
    search.Drives = {dir.file("mnt1"), dir.file("mnt2")};
    Put("mnt2/GSC/N0000/0123.GSC");
    EXPECT_EQ(search.FindRegionFile(123), dir.file("mnt2/GSC/N0000/0123.GSC"));
    Put("cd/N0000/0123.GSC");
    EXPECT_EQ(search.FindRegionFile(123), dir.file("cd/N0000/0123.GSC"));
    Put("cd/GSC/N0000/0123.GSC");
    EXPECT_EQ(search.FindRegionFile(123), dir.file("cd/GSC/N0000/0123.GSC"));
    Put("cd/0123.GSC");
    EXPECT_EQ(search.FindRegionFile(123), dir.file("cd/0123.GSC"));
    // Besides returning the path, the search leaves the file name and zone folder it used in these
    // two fields.
    EXPECT_EQ(search.RegionFileName, "0123.GSC");
    EXPECT_EQ(search.ZoneFolder, "N0000");
    EXPECT_EQ(search.FindRegionFile(124), "notfound");
}

// The path comes back as spelled on the disc, in lower case, although the search builds GSC, S8230
// and 9537.GSC in upper case. On a file system that tells case apart, returning the built name
// would give a path that cannot be opened.
TEST_F(FindRegionFile, DiscNamesMatchWithoutCaseAndNeedNoList)
{
    Put("mnt/gsc/s8230/9537.gsc");
    TSearchGSC_ASC_Files search;
    search.Drives = {dir.file("mnt")};
    EXPECT_EQ(search.FindRegionFile(9537), dir.file("mnt/gsc/s8230/9537.gsc"));
}

TEST_F(FindRegionFile, EntriesAreOnlyEverPaths)
{
    // The folder name holds quotes, blanks and shell syntax. Passed through a shell, the $(touch
    // pwned) part would create a file; used as a plain path, it merely names the folder.
    const std::string odd = "a \"b\" $(touch pwned) `touch pwned2`; c";
    Put(odd + "/0005.GSC");
    TSearchGSC_ASC_Files search;
    search.Drives = {};
    // The slash at the end of the entry must not be doubled in the result.
    search.SearchList = {dir.file(odd) + "/"};
    EXPECT_EQ(search.FindRegionFile(5), dir.file(odd + "/0005.GSC"));
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(dir.file("pwned")));
}

// The stand-ins for the unpacking and converting programs log their arguments
// and working folder, then act as told by the source folder's files.
class Unpacking : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(Cache());
        tools.Unpack = bin.file("unpack");
        tools.Convert = bin.file("convert");
        // The format '%s|' is used again for each argument, so a run logs working folder, source
        // and target, each closed by a bar, on one line. The exit status is read last, so a
        // complete region can be delivered together with a failure.
        MakeExecutable(tools.Unpack, "#!/bin/sh\n"
                                     "printf '%s|' \"$PWD\" \"$@\" >> \"" +
                                         bin.file("log") +
                                         "\"\n"
                                         "echo >> \"" +
                                         bin.file("log") +
                                         "\"\n"
                                         "cat \"$1/region.fits\" > \"$2\"\n"
                                         "exit $(cat \"$1/status\")\n");
        MakeExecutable(tools.Convert, "#!/bin/sh\n"
                                      "printf '%s|' \"$PWD\" \"$@\" >> \"" +
                                          bin.file("log") +
                                          "\"\n"
                                          "echo >> \"" +
                                          bin.file("log") +
                                          "\"\n"
                                          "cat \"$1\" > \"$2\"\n");
        // Blanks, both kinds of quote and $HOME have to reach the program unchanged. If a shell
        // split or expanded the name, the script would not find region.fits.
        source = disc.path() + "/it's a \"disc\" $HOME";
        fs::create_directories(source);
        Source(GoodRegion(), 0);
    }
    // Sets what the unpacking script delivers on its next run, and the status it ends with.
    void Source(const std::string& region, int status)
    {
        kt::WriteFile(source + "/region.fits", region);
        kt::WriteFile(source + "/status", std::to_string(status) + "\n");
    }
    // Sorted, because directory_iterator gives no fixed order. It throws if the cache folder does
    // not exist, so something must have created the folder before.
    std::vector<std::string> CacheFiles() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Cache()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Log() const { return fs::exists(bin.file("log")) ? kt::ReadFile(bin.file("log")) : ""; }

    kt::TempDir bin, disc;
    std::string source;
    GSCToolPaths tools;
    kp::ScopedScriptedDialogs dialogs;
};

TEST_F(Unpacking, TheSearchRunsTheProgramsOfTheSettingsFile)
{
    const std::string file = kp::ProgramFile("set/tools.ini");
    kp::ForceDirectories(kp::ProgramFile("set"));
    kt::WriteFile(file, "UnpackProgram=" + tools.Unpack + "\r\nGSC11ACTProgram=" + tools.Convert + "\r\n");
    TSearchGSC_ASC_Files search;
    // The file is removed before the programs run, which shows that the paths were read when the
    // search object was made. It also brings back the defaults for objects made later. The "\r" of
    // the line ends must not stay in the paths.
    fs::remove(file);
    EXPECT_EQ(UnpackGSCTile(source, 123, search.Tools), 1);
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"0123.gsa", "0123.gsc"}));
    const std::string log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log; // one line from each program

    // Without the file, the programs of the program folder.
    EXPECT_EQ(TSearchGSC_ASC_Files().Tools.Unpack, kp::ProgramFile("bin/UNPACK.EXE"));
}

TEST_F(Unpacking, RunsBothProgramsInTheCacheWithTheirArguments)
{
    EXPECT_EQ(UnpackGSCTile(source, 123, tools), 1);
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"0123.gsa", "0123.gsc"}));
    EXPECT_EQ(kt::ReadFile(Cache() + "0123.gsc"), GoodRegion());
    EXPECT_EQ(kt::ReadFile(Cache() + "0123.gsa"), GoodRegion());
    // The shell's PWD carries no slash at its end, so it is taken off for the comparison.
    const std::string cache = Cache().substr(0, Cache().size() - 1);
    // Each program writes to a .part name, and the result gets its final name only afterwards. The
    // converter reads the finished 0123.gsc, so the first renaming has to come before the second
    // program starts.
    EXPECT_EQ(Log(), cache + "|" + source + "|0123.part.gsc|\n" + cache + "|0123.gsc|0123.part.gsa|\n");
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(Unpacking, AFailedOrHalfWrittenRegionNeverReachesTheCache)
{
    const std::string good = GoodRegion();
    const struct {
        const char* name;
        std::string region;
        int status;
    } cases[] = {{"exit status 1", good, 1},
                 {"truncated", good.substr(0, good.size() - 3000), 0},
                 {"no table", std::string(9000, ' '), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Source(c.region, c.status);
        EXPECT_EQ(UnpackGSCTile(source, 123, tools), -1);
        // An empty folder also means that no .part file is left behind.
        EXPECT_TRUE(CacheFiles().empty());
    }
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(Unpacking, MissingConverterIsReportedAndLeavesNoGsa)
{
    tools.Convert = bin.file("no-such-program");
    EXPECT_EQ(UnpackGSCTile(source, 123, tools), -1);
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>{"Error calling GSC11ACT.EXE  Pfad/Dateiname nicht gefunden"});
    // The unpacked region stays although the call returns -1, so ConvertGSCTileToAct can still be
    // run on it once the converter is there.
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{"0123.gsc"});
}

// The range check comes before any program is started, and reports through a message box as well
// as by -1. Accepted are 1 to 9537.
TEST_F(Unpacking, RegionNumbersOutOfRangeStartNothing)
{
    EXPECT_EQ(UnpackGSCTile(source, 9538, tools), -1);
    EXPECT_EQ(UnpackGSCTile(source, 0, tools), -1);
    EXPECT_EQ(ConvertGSCTileToAct("d", 9538, tools), -1);
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<std::string>{" Number to big, must be <9538", " Number to small, must be >0",
                                        " Number to big, must be <9538"}));
    EXPECT_EQ(Log(), "");
}

TEST_F(Unpacking, ConvertMakesTheGsaOfACachedRegion)
{
    fs::create_directories(Cache());
    // The contents are made for region 123, yet conversion goes by the number in the file name,
    // here 7.
    kt::WriteFile(Cache() + "0007.gsc", GoodRegion());
    EXPECT_EQ(ConvertGSCTileToAct("d", 7, tools), 1);
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"0007.gsa", "0007.gsc"}));
    // A converter that fails leaves no .gsa.
    fs::remove(Cache() + "0007.gsa");
    // This converter writes output before it fails, so the test needs the partial file removed as
    // well as the status noticed.
    MakeExecutable(tools.Convert, "#!/bin/sh\necho partial > \"$2\"\nexit 3\n");
    EXPECT_EQ(ConvertGSCTileToAct("d", 7, tools), -1);
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{"0007.gsc"});
}

TEST_F(Unpacking, CopyIntoTheCacheTakesOnlyCompleteRegionFiles)
{
    // Here 0 means copied and 1 means not copied, unlike the 1 and -1 of the unpacking functions.
    // "notfound" is what FindRegionFile returns for a missing region, so its result can be passed
    // on unchecked.
    EXPECT_EQ(CopyRegionFileToCache("notfound", 5), 1);
    const std::string good = disc.file("0005.GSC"), bad = disc.file("bad.GSC");
    kt::WriteFile(good, GoodRegion());
    kt::WriteFile(bad, GoodRegion().substr(0, 8700));
    EXPECT_EQ(CopyRegionFileToCache(bad, 5), 1);
    EXPECT_TRUE(CacheFiles().empty());
    EXPECT_EQ(CopyRegionFileToCache(good, 5), 0);
    // The cached name is built from the region number, not taken from the source, so 0005.GSC
    // arrives as 0005.gsc.
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{"0005.gsc"});
    EXPECT_EQ(kt::ReadFile(Cache() + "0005.gsc"), GoodRegion());
}

TEST(CacheDelete, AsksThenDeletesOnlyItsKind)
{
    const std::string cache = ChangeToGSCCacheDir();
    const std::vector<std::string> all = {"0001.gsc", "0002.GSC", "0001.gsa", "0002.GSA", "index1.dat"};
    const auto fill = [&] {
        for (const auto& n : all)
            kt::WriteFile(cache + n, "x");
    };
    // Reports only the names from the list, in the list's order, so other files in the shared
    // cache do not disturb the comparison.
    const auto left = [&] {
        std::vector<std::string> names;
        for (const auto& n : all)
            if (fs::exists(cache + n))
                names.push_back(n);
        return names;
    };
    kp::ScopedScriptedDialogs dialogs;
    fill();
    // Answers are used up in order, one for each delete call: No leaves everything, the first Yes
    // removes the .gsc files, the second the .gsa files. Extensions match in either case, and
    // index1.dat survives both.
    dialogs.boxAnswers = {kp::mrNo, kp::mrYes, kp::mrYes};
    DeleteCachedGSCFiles();
    EXPECT_EQ(left(), all);
    DeleteCachedGSCFiles();
    EXPECT_EQ(left(), (std::vector<std::string>{"0001.gsa", "0002.GSA", "index1.dat"}));
    DeleteCachedGSCACTFiles();
    EXPECT_EQ(left(), std::vector<std::string>{"index1.dat"});
    ASSERT_EQ(dialogs.calls.size(), 3u);
    EXPECT_EQ(dialogs.calls[0].text, " Delete all cashed GSC files in the dir \\GSC\\*.gsc  ? ");
    EXPECT_EQ(dialogs.calls[0].buttons, kp::TButtons::YesNo);
    EXPECT_EQ(dialogs.calls[2].text, " Delete all cashed GSC ACT files in the dir \\GSC\\*.gsa  ? ");
}

} // namespace

namespace {

TEST(GSCToolPaths, ComeFromTheSettingsWithProgramFolderDefaults)
{
    GSCToolPaths tools;
    EXPECT_EQ(tools.Unpack, kp::ProgramFile("bin/UNPACK.EXE"));
    EXPECT_EQ(tools.Convert, kp::ProgramFile("bin/GSC11ACT.EXE"));
    kp::TStringList settings;
    settings.Add("valid=123456");
    // Keys match without regard to case, and a key that names no program, such as "valid", is
    // passed over.
    settings.Add("unpackprogram=/opt/gsc/unpack");
    tools.FromSettings(settings);
    EXPECT_EQ(tools.Unpack, "/opt/gsc/unpack");
    EXPECT_EQ(tools.Convert, kp::ProgramFile("bin/GSC11ACT.EXE"));

    // An empty value keeps the default; a relative one lies in the program folder.
    kp::TStringList more;
    // FromSettings changes only what the list sets: the blank value leaves the path of the first
    // call standing, not the one in bin.
    more.Add("UnpackProgram=  ");
    more.Add("GSC11ACTProgram=tools/gsc11act");
    tools.FromSettings(more);
    EXPECT_EQ(tools.Unpack, "/opt/gsc/unpack");
    EXPECT_EQ(tools.Convert, kp::ProgramFile("tools/gsc11act"));
}

} // namespace
