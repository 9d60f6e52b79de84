// Targets a writer must not replace or may damage: what is no regular file,
// and a file with two names on a disk that is nearly full or fails midway.
#include "files/BildN.h"
#include "files/BildNFixtures.h"

#include "platform/FileFaults.h"
#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Holds an open image of 4 x 3 pixels and a dark line of matching width, so that a refused write
// can only be due to its target.
class WriterTarget : public ::testing::Test {
protected:
    static constexpr int W = 4, H = 3;
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    TBildN image;
    TCalibrationLines lines;

    void SetUp() override
    {
        const std::string source = dir.file("scan.st7");
        fixture::WriteSbig(source, W, H, fixture::Pattern(W, H), [](TFileInfo& fi) { fi.SetRampStart(0); });
        fixture::Open(image, source);
        const uint16_t dark[] = {1, 2, 3, 4};
        std::copy(dark, dark + W, lines.DarkLine.begin());
        // Only the first W entries of the dark line are filled, and the width says how many count.
        lines.DarkLineWidth = W;
    }
};

TEST_F(WriterTarget, WhatIsNoRegularFileIsRefusedByEveryWriterWithOneMessage)
{
    std::vector<fixture::DerivedWriter> writers = fixture::DerivedWriters();
    // The header writers too; the SBIG one asks before it overwrites, and
    // must refuse before it asks.
    writers.push_back({"SBIG header", ".st7", {}, [](TBildN& b, TCalibrationLines&, const std::string& t) {
                           // Works on a copy of the header, so that the image shared by all
                           // writers is the same for the next one. The last argument picks the
                           // format: 0 for SBIG, 1 for FITS.
                           TFileInfo header(b.FileInfo);
                           return header.WriteFileInfo(t, 0);
                       }});
    writers.push_back({"FITS header", ".fit", {}, [](TBildN& b, TCalibrationLines&, const std::string& t) {
                           TFileInfo header(b.FileInfo);
                           return header.WriteFileInfo(t, 1);
                       }});
    for (const fixture::DerivedWriter& w : writers) {
        kt::NoRegularFiles targets(dir, w.ext);
        // Listed after the targets were made, so they belong to the expected entries and only a
        // file added or lost by a writer makes a difference.
        const std::vector<std::string> entries = fixture::FilesIn(dir.path());
        for (const std::string& target : targets.All()) {
            SCOPED_TRACE(std::string(w.name) + " into " + target);
            // The identity is compared as well as the status, because a writer could report
            // failure after it had already replaced the target by a file of its own.
            const std::string before = kt::NodeIdentity(target);
            dlg.Reset();
            dlg.inputAnswers.assign(w.answers.begin(), w.answers.end());
            EXPECT_EQ(w.write(image, lines, target), -1);
            // The whole list is compared, so a second message about the same refusal fails the
            // test too.
            EXPECT_EQ(dlg.Messages(),
                      std::vector<std::string>{" Can not open " + target + " , it is not a regular file "});
            EXPECT_EQ(kt::NodeIdentity(target), before);
        }
        EXPECT_EQ(fixture::FilesIn(dir.path()), entries);
        EXPECT_FALSE(targets.Fired());
    }
}

TEST_F(WriterTarget, CopyIntoALinkedImageThatFailsMidwayGivesOneMessageAndKeepsTheWholeCopy)
{
    fs::create_directory(dir.file("real"));
    const std::string plain = dir.file("plain.st7");
    // The same correction into a file of its own, without any fault, gives the content that the
    // kept copy must have.
    ASSERT_EQ(image.DarkLineCorrect(plain, lines, 0), 0);
    const std::string target = dir.file("real/scan.st7");
    fs::copy_file(image.FileInfo.GetFileName(), target);
    // With a second name on the file, renaming a finished copy over it would split the two names.
    // The new content has to be copied into the existing file, and that copy can break off midway.
    fs::create_hard_link(target, dir.file("other.st7"));
    TBildN linked;
    fixture::Open(linked, target);
    dlg.Reset();
    // The disk fails the copy into the image after its header.
    kp::faults::FailWritesFrom(target, TFileInfo::SbigHeaderSize);
    const int status = linked.DarkLineCorrect(target, lines, 0);
    // Switched off before the first check, so that no early return can leave the fault active for
    // later tests.
    kp::faults::Reset();
    EXPECT_EQ(status, -1);
    std::string temp;
    // Only the start of the temporary name is known here, so the folder is searched for it. The
    // message must then give the full path, since that is where the user finds the image.
    for (const std::string& name : fixture::FilesIn(dir.file("real")))
        if (name.rfind(".scan.tmp", 0) == 0)
            temp = dir.file("real/" + name);
    ASSERT_FALSE(temp.empty()) << "no temporary file keeps the copy";
    EXPECT_EQ(
        dlg.Messages(),
        std::vector<std::string>{" " + target + " was written only in part, its new content is kept in " + temp + " "});
    // The kept copy must be complete, not just present: it is the only whole version of the
    // corrected image.
    EXPECT_TRUE(kt::ReadFile(temp) == kt::ReadFile(plain));
}

TEST_F(WriterTarget, FolderThatAllowsNoWritingIsNamedInTheOneMessage)
{
    kt::SmallDisk disk(kt::SmallDisk::Kind::Tmpfs, 1 << 20);
    const std::string target = disk.file("part.st7");
    // Forbidden only after the disk is set up. The target does not exist yet, so the refusal comes
    // from the folder and not from a file.
    disk.ForbidWriting();
    dlg.Reset();
    EXPECT_EQ(image.WritePartOfImage(0, H, target), -1);
    EXPECT_EQ(dlg.Messages(),
              std::vector<std::string>{" Can not write the file " + target + " , the folder " +
                                       target.substr(0, target.rfind('/')) + " does not allow writing "});
    EXPECT_FALSE(fs::exists(target));
}

// A FITS image of 2 MiB of rows that are holes, under two names, on a disk of
// 3 MiB: the corrected copy fits, but then the room for the image's own
// blocks does not. Its header has the two blocks the corrected copy's has, so
// the copy is no longer than the image.
class SmallDiskTarget : public ::testing::TestWithParam<kt::SmallDisk::Kind> {};

TEST_P(SmallDiskTarget, SparseLinkedImageStaysWholeWhenItsRoomCannotBeReserved)
{
    kp::ScopedScriptedDialogs dlg;
    // The image takes 2105280 bytes once its blocks are real, and the corrected copy as many.
    // Together they need 4210560, but the disk has 3145728, so one fits and both do not.
    kt::SmallDisk disk(GetParam(), 3 << 20);
    // Without a mount the test still runs and is not skipped; the note only tells the reader of
    // the log which way the full disk came about.
    if (GetParam() == kt::SmallDisk::Kind::Tmpfs && !disk.Mounted())
        std::cout << "no tmpfs may be mounted here: the disk reports itself full through the seam\n";
    const int w = 1024, h = 1024;
    const std::string target = disk.file("scan.fit");
    std::string header;
    for (const char* card :
         {"SIMPLE  =                    T", "BITPIX  =                   16", "NAXIS   =                    2",
          "NAXIS1  =                 1024", "NAXIS2  =                 1024", "BZERO   =                32768"})
        header += fixture::Card(card);
    // The first block is filled with blanks and END opens the second, so the header is 5760 bytes
    // long although it has few cards.
    header.resize(2880, ' ');
    header += fixture::Card("END");
    header.resize(5760, ' ');
    {
        kp::TFile f;
        ASSERT_TRUE(f.Open(target, kp::TFile::Mode::Create));
        ASSERT_TRUE(f.WriteExact(header.data(), header.size()));
        // Extending the file without writing leaves the rows as holes that take no room. The
        // length is rounded up to whole blocks: 5760 + 2097152 = 2102912 becomes 731 x 2880 =
        // 2105280.
        ASSERT_TRUE(f.Truncate((5760 + 2 * w * h + 2879) / 2880 * 2880));
    }
    fs::create_hard_link(target, disk.file("other.fit"));
    const std::string before = kt::ReadFile(target);
    const std::vector<std::string> entries = fixture::FilesIn(disk.file(""));

    TBildN image;
    fixture::Open(image, target);
    TCalibrationLines lines;
    // Room for 1024 columns has to be made before the fill below writes that many values.
    lines.GrowDarkLine(w);
    std::fill(lines.DarkLine.begin(), lines.DarkLine.begin() + w, uint16_t{1});
    lines.DarkLineWidth = w;
    dlg.Reset();
    EXPECT_EQ(image.DarkLineCorrect(target, lines, 0), -1);
    EXPECT_EQ(dlg.Messages(), std::vector<std::string>{" Can not write the file " + target +
                                                       " , the disk has no room for it; the file is as it was "});
    // The room has to be reserved before the first byte is overwritten; a copy that ran out of
    // space midway would have changed the image under both names.
    EXPECT_TRUE(kt::ReadFile(target) == before) << "the image was changed";
    EXPECT_EQ(fixture::FilesIn(disk.file("")), entries);
    EXPECT_EQ(fs::hard_link_count(target), 2u);
    // The header in memory must still describe the unchanged file, or later reads would look for
    // the pixels at the wrong offset.
    EXPECT_EQ(image.FileInfo.HeaderSize, 5760);
}

// The same expectations hold for both kinds of disk, so a machine that cannot mount one still
// covers the refusal.
INSTANTIATE_TEST_SUITE_P(Disks, SmallDiskTarget,
                         ::testing::Values(kt::SmallDisk::Kind::Tmpfs, kt::SmallDisk::Kind::Seam),
                         [](const ::testing::TestParamInfo<kt::SmallDisk::Kind>& i) {
                             return std::string(i.param == kt::SmallDisk::Kind::Tmpfs ? "Tmpfs" : "Seam");
                         });

} // namespace
