// Files written through a link: the file the link names gets the new content,
// a symbolic link stays a link, and a file with two names changes under both.
#include "files/BildN.h"
#include "files/BildNFixtures.h"

#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;
using fixture::AllPixels;

enum class Link { Symbolic, Hard };

// GoogleTest finds this function by its name and the type of its argument, and prints a failing
// parameter in words.
void PrintTo(Link kind, std::ostream* os)
{
    *os << (kind == Link::Symbolic ? "symbolic link" : "hard link");
}

// The file real (in the folder "real") under a second name in the test folder.
std::string MakeLink(Link kind, const kt::TempDir& dir, const std::string& real, const std::string& name)
{
    // The symbolic link holds a relative path, which is resolved from the folder of the link. It
    // therefore works only for a link directly in the test folder and a file directly in "real".
    const std::string link = dir.file(name);
    if (kind == Link::Symbolic)
        fs::create_symlink(fs::path("real") / fs::path(real).filename(), link);
    else
        fs::create_hard_link(real, link);
    return link;
}

// Both names still stand for one file, and no temporary file is left over.
void ExpectStillLinked(Link kind, const kt::TempDir& dir, const std::string& real, const std::string& link)
{
    // A writer that renames a new file over the link would leave a regular file here, or a hard
    // link count of 1.
    EXPECT_EQ(fs::is_symlink(link), kind == Link::Symbolic);
    EXPECT_TRUE(fs::equivalent(link, real));
    if (kind == Link::Hard) {
        EXPECT_EQ(fs::hard_link_count(real), 2u);
    }
    // Both folders are searched, since a temporary file could lie beside the link or beside the
    // file it names. A leading dot gives it away.
    for (const std::string& folder : {dir.path(), dir.file("real")})
        for (const auto& e : fs::directory_iterator(folder))
            EXPECT_EQ(e.path().filename().string().rfind(".", 0), std::string::npos) << e.path();
}

class LinkedTarget : public ::testing::TestWithParam<Link> {
protected:
    static constexpr int W = 4, H = 3;
    kp::ScopedScriptedDialogs dlg;
    // Declared before source, whose initializer already asks it for a path.
    kt::TempDir dir;
    std::string source = dir.file("scan.st7");
    const std::vector<uint16_t> px = fixture::Pattern(W, H);
    TBildN image;
    TCalibrationLines lines;

    void SetUp() override
    {
        fs::create_directory(dir.file("real"));
        fixture::WriteSbig(source, W, H, px, [](TFileInfo& fi) { fi.SetRampStart(0); });
        fixture::Open(image, source);
        // A different value for each column, so that a correction shifted sideways would show in
        // the pixels.
        const uint16_t dark[] = {1, 2, 3, 4};
        std::copy(dark, dark + W, lines.DarkLine.begin());
        lines.DarkLineWidth = W;
    }
};

TEST_P(LinkedTarget, DerivedFileGoesIntoTheFileTheLinkNames)
{
    const Link kind = GetParam();
    for (const fixture::DerivedWriter& c : fixture::DerivedWriters()) {
        SCOPED_TRACE(c.name);
        // The same writer into a file of its own gives the content expected.
        const std::string plain = dir.file(std::string("plain") + c.ext);
        // The answers are scripted afresh before each of the two writes, so that both runs go the
        // same way and their files can be compared byte by byte.
        dlg.Reset();
        dlg.inputAnswers.assign(c.answers.begin(), c.answers.end());
        ASSERT_EQ(c.write(image, lines, plain), 0);
        const std::string real = dir.file(std::string("real/old") + c.ext);
        kt::WriteFile(real, "old content");
        const std::string link = MakeLink(kind, dir, real, std::string("link") + c.ext);
        dlg.Reset();
        dlg.inputAnswers.assign(c.answers.begin(), c.answers.end());
        ASSERT_EQ(c.write(image, lines, link), 0);
        // Compared inside EXPECT_TRUE, so that a failure does not print two whole binary files.
        EXPECT_TRUE(kt::ReadFile(real) == kt::ReadFile(plain)) << "the linked file keeps its old content";
        ExpectStillLinked(kind, dir, real, link);
        // Another writer may use the same extension, and a link cannot be created under a name
        // that still exists.
        fs::remove(link);
        fs::remove(real);
    }
}

TEST_P(LinkedTarget, ImageOpenedThroughALinkIsCorrectedInPlace)
{
    const std::string real = dir.file("real/scan.st7");
    // The image was opened under the name scan.st7. Moving the file away frees that name for the
    // link, so the open image now reaches its pixels through it.
    fs::rename(source, real);
    const Link kind = GetParam();
    const std::string link = MakeLink(kind, dir, real, "scan.st7");
    ASSERT_EQ(image.DarkLineCorrect(link, lines, 0), 0);
    // The first row stays as it was; in the other two each column loses its own dark value, 1 to
    // 4.
    EXPECT_EQ(AllPixels(real), (std::vector<uint16_t>{px[0], px[1], px[2], px[3], //
                                                      uint16_t(px[4] - 1), uint16_t(px[5] - 2), uint16_t(px[6] - 3),
                                                      uint16_t(px[7] - 4), uint16_t(px[8] - 1), uint16_t(px[9] - 2),
                                                      uint16_t(px[10] - 3), uint16_t(px[11] - 4)}));
    ExpectStillLinked(kind, dir, real, link);
}

TEST_P(LinkedTarget, FitsHeaderThatOutgrowsItsRoomIsSavedIntoTheFileTheLinkNames)
{
    const int fw = 9, fh = 7;
    const std::vector<uint16_t> fpx = fixture::Pattern(fw, fh);
    const std::string real = dir.file("real/scan.fit");
    fixture::WriteFits(real, fw, fh, fpx);
    const Link kind = GetParam();
    const std::string link = MakeLink(kind, dir, real, "scan.fit");
    TBildN fits;
    fixture::Open(fits, link);
    // FITS headers fill whole blocks of 2880 bytes. Growing to a second block moves the pixels
    // back by 2880, so the whole file has to be written anew.
    ASSERT_EQ(fits.FileInfo.HeaderSize, 2880);
    fixture::GrowFitsHeader(fits.FileInfo);
    ASSERT_EQ(fits.FileInfo.WriteFileInfo(link, 1), 0);
    ASSERT_EQ(fits.FileInfo.HeaderSize, 5760);

    TBildN back;
    // Read back under its real name, which shows that the new content did not land in a separate
    // file in place of the link.
    fixture::Open(back, real);
    EXPECT_EQ(back.FileInfo.HeaderSize, 5760);
    EXPECT_EQ(AllPixels(real), fpx);
    ExpectStillLinked(kind, dir, real, link);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkedTarget, ::testing::Values(Link::Symbolic, Link::Hard),
                         [](const ::testing::TestParamInfo<Link>& i) {
                             // Test names allow only letters, digits and underscores, so the text
                             // of PrintTo with its space cannot serve here.
                             return std::string(i.param == Link::Symbolic ? "Symbolic" : "Hard");
                         });

} // namespace
