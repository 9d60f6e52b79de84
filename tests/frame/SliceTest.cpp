#include "FrameTestSupport.h"

#include "astrometry/CharonStart.h"
#include "astrometry/OneStar.h"
#include "astrometry/WorldRects.h"
#include "frame/DerivedFileCommands.h"
#include "frame/DerivedFileLogic.h"
#include "frame/FormBildausschnitt.h"
#include "frame/SliceImages.h"
#include "support/TestSupport.h"

#include <QAction>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

TEST(SliceNames, DigitsFollowTheCountsOfSubFramesAndImages)
{
    // The naming examples: 12 sub-frames of 3 images, then of 10 images.
    struct Row {
        int k, n, j, m;
        const char* want;
    };
    const Row rows[] = {
        {0, 12, 0, 3, "/img/slim000.st7"}, {11, 12, 2, 3, "/img/slim112.st7"},  {0, 12, 0, 10, "/img/slim0000.st7"},
        {3, 9, 1, 2, "/img/slim31.st7"},   {7, 100, 0, 1, "/img/slim0070.st7"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SliceName("/img/slim", r.k, r.n, r.j, r.m, ".st7"), r.want);

    struct Split {
        const char* chosen;
        const char* base;
        const char* ext;
    };
    const Split splits[] = {
        {"/img/slim.st7", "/img/slim", ".st7"},
        // A folder holding the extension text keeps the slices in the chosen folder.
        {"/obs/scans.st7/slim.st7", "/obs/scans.st7/slim", ".st7"},
        {"/img/slim", "/img/slim", ""},
        {"/img/a.b.fit", "/img/a.b", ".fit"},
    };
    for (const Split& s : splits) {
        std::string base, ext;
        SliceBaseAndExt(s.chosen, base, ext);
        EXPECT_EQ(base, s.base) << s.chosen;
        EXPECT_EQ(ext, s.ext) << s.chosen;
    }
}

TEST(SliceNames, Note)
{
    const std::string note = SliceNoteBytes();
    ASSERT_EQ(note.size(), 55u);
    EXPECT_EQ(note.substr(0, 52), "Common sub frames of some images corped by Kestrava ");
    EXPECT_EQ(note.substr(52), std::string(3, '\0'));
}

// Two drift scans of the same strip: the reference star is on line 100 of the
// first and on line 300 of the second, so sky line s is line s of the first
// and s + 200 of the second. Each pixel holds 1000 + its sky line. The
// second camera's pixels may be narrower than the first's (0.009 mm).
struct SliceFixture {
    kt::TempDir dir;
    kp::ScopedScriptedDialogs d;
    std::vector<std::unique_ptr<TBildN>> images;
    std::vector<TOneStar> stars;
    kp::FileDialogRequest save = NewSaveDialog2();
    TWorldRects rects;
    std::vector<std::string> charon;
    TSliceCommand c;

    explicit SliceFixture(long double secondPixelWidth = 0.009L)
    {
        ft::EnsureApplication();
        const int shifts[] = {0, 200};
        stars.resize(2);
        for (int j = 0; j < 2; ++j) {
            const std::string path = dir.file("src" + std::to_string(j) + ".st7");
            const int shift = shifts[j];
            ft::WriteSbig(path, 30, 800, [shift](int, int y) { return static_cast<uint16_t>(1000 + y - shift); });
            images.push_back(std::make_unique<TBildN>());
            EXPECT_EQ(images.back()->FileInfo.ReadFileInfo(path), 0);
            TOneStar& s = stars[static_cast<size_t>(j)];
            s.Init();
            const long double pixel = j == 0 ? 0.009L : secondPixelWidth;
            s.SetCameraValues(0.5L, 30, pixel, pixel, 30, 800);
            s.SetRefStar(15, 100 + shift, 150, 20);
        }
        d.Reset();
        c.CCDHeight = 509;
        c.OwnFileName = dir.file("src0.st7");
        c.SaveDialog2 = &save;
        c.WorldRects = &rects;
        c.ClearCharonList = [this] { charon.push_back("cleared"); };
        c.SliceWritten = [this](TBildN& b, const std::string& name) {
            charon.push_back(CharonSliceLine(name, b.LastWrittenRA, b.LastWrittenDec, b.LastWrittenIsDrift));
        };
        for (int j = 0; j < 2; ++j)
            c.Images.push_back({images[static_cast<size_t>(j)].get(), &stars[static_cast<size_t>(j)]});
    }
    void Answers(std::vector<std::string> inputs, const std::string& chosen)
    {
        d.inputAnswers.assign(inputs.begin(), inputs.end());
        d.boxAnswers.push_back(kp::mrOk);
        d.fileAnswers.push_back({chosen});
    }
    static uint16_t Pixel(const std::string& bytes, int64_t i)
    {
        return static_cast<uint8_t>(bytes[2048 + 2 * i]) | static_cast<uint8_t>(bytes[2049 + 2 * i]) << 8;
    }
};

TEST(SliceImages, EveryImageIsCutIntoTheSameSkyPieces)
{
    SliceFixture t;
    t.Answers({"10", "200", "20"}, t.dir.file("slim.st7"));
    SliceallimagesfromimageList1Click(t.c);
    const std::vector<std::string> m = t.d.Messages();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.front(),
              "All images of the image list will be sliced and saved to new files\n The orginal images will not be "
              "affected");
    EXPECT_EQ(m.back(), "  Ready ");
    EXPECT_EQ(t.d.calls[1].caption, " The ramping will be junked  ");
    EXPECT_EQ(t.d.calls[2].def, "509");
    EXPECT_EQ(t.rects.Ramping, 10);
    EXPECT_EQ(t.rects.MaxHeight, 200);
    EXPECT_EQ(t.rects.OverLap, 20);
    EXPECT_EQ(kt::ReadFile(t.dir.file("slim.txt")), SliceNoteBytes());

    // The common area is about 600 lines: ceil((600 - 10 - 20) / 180) = 4.
    const int n = t.rects.GetCount();
    ASSERT_EQ(n, 4);
    ASSERT_EQ(t.charon.size(), 9u);
    EXPECT_EQ(t.charon[0], "cleared");
    for (int k = 0; k < n; ++k) {
        const std::string a = kt::ReadFile(t.dir.file("slim" + std::to_string(k) + "0.st7"));
        const std::string b = kt::ReadFile(t.dir.file("slim" + std::to_string(k) + "1.st7"));
        ASSERT_EQ(a.size(), b.size()) << k;
        ASSERT_GT(a.size(), 2048u);
        // The same sky in both slices, to a line of rounding.
        EXPECT_NEAR(SliceFixture::Pixel(a, 0), SliceFixture::Pixel(b, 0), 1) << k;
        EXPECT_EQ(t.charon[static_cast<size_t>(k) + 1].rfind(t.dir.file("slim" + std::to_string(k) + "0.st7") + "= -p", 0),
                  0u);
    }
    EXPECT_EQ(t.images[0]->MirroredFlag, 0);
}

TEST(SliceImages, ASubFrameReachingPastAnImagesEdgeEndsAtTheEdge)
{
    // The common columns, counted in the second camera's narrower pixels,
    // reach past the first image's right edge: its slices end there.
    SliceFixture t(0.006L);
    t.Answers({"10", "200", "20"}, t.dir.file("edge.st7"));
    SliceallimagesfromimageList1Click(t.c);
    EXPECT_EQ(t.d.Messages().back(), "  Ready ");
    TPixelRect p;
    ASSERT_EQ(t.rects.PixelRect(0, p, t.stars[0], ScanEquator(t.images[0]->FileInfo)), 1);
    ASSERT_GT(p.Left, 0);
    ASSERT_GT(p.Right, 30);
    TFileInfo first;
    ASSERT_EQ(first.ReadFileInfo(t.dir.file("edge00.st7")), 0);
    EXPECT_EQ(first.GetWidth(), 30 - p.Left);
    EXPECT_EQ(first.GetHeight(), p.Bottom - p.Top);
}

TEST(SliceImages, PinPointCutsWholeHeightsMirroredAndWarnsOnAnotherHeight)
{
    SliceFixture t;
    t.c.PinPoint = true;
    t.c.CCDHeight = 200;
    // "0200" is the same number but not the same text: the warning comes.
    t.Answers({"10", "0200", "20"}, t.dir.file("pin.st7"));
    SliceallimagesfromimageList1Click(t.c);
    const std::vector<std::string> m = t.d.Messages();
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(m[1], "To slice files to process in PinPoint, height of the files must be the same as the height of the "
                    "CCD   = 200");
    EXPECT_EQ(m[2], " Mid exposure time will not be calculated correct by PinPoint, because     height of the files "
                    "is <> height of the CCD");
    EXPECT_EQ(m.back(), "  Ready ");
    // trunc((600 - 10 - 20) / 180) = 3 whole sub-frames of 200 lines.
    ASSERT_EQ(t.rects.GetCount(), 3);
    TFileInfo info;
    ASSERT_EQ(info.ReadFileInfo(t.dir.file("pin00.st7")), 0);
    EXPECT_EQ(info.GetHeight(), 200);
    EXPECT_EQ(t.images[1]->MirroredFlag, 1);
}

TEST(SliceImages, FailuresEndTheCommand)
{
    {
        // An answer that is no integer: the command's failure message, no file.
        SliceFixture t;
        t.Answers({"ten"}, t.dir.file("a.st7"));
        SliceallimagesfromimageList1Click(t.c);
        EXPECT_EQ(t.d.Messages().back(), " Error copying part of the image to a new St7 file!");
        EXPECT_FALSE(std::filesystem::exists(t.dir.file("a.txt")));
    }
    {
        // An empty image list: the note is written, then the long message.
        SliceFixture t;
        t.c.Images.clear();
        t.Answers({"10", "200", "20"}, t.dir.file("b.st7"));
        SliceallimagesfromimageList1Click(t.c);
        EXPECT_EQ(t.d.Messages().back().rfind(" >=1 image must be in the Image List \n", 0), 0u);
        EXPECT_TRUE(std::filesystem::exists(t.dir.file("b.txt")));
    }
    {
        // A note that is a pipe is refused with the readers' message, and
        // nothing is sliced.
        SliceFixture t;
        kt::ScopedFifo note(t.dir.file("p.txt"));
        t.Answers({"10", "200", "20"}, t.dir.file("p.st7"));
        SliceallimagesfromimageList1Click(t.c);
        const std::vector<std::string> m = t.d.Messages();
        ASSERT_GE(m.size(), 2u);
        EXPECT_EQ(m[m.size() - 2], " Can not open " + note.path() + " , it is not a regular file ");
        EXPECT_EQ(m.back(), " Error copying part of the image to a new St7 file!");
        EXPECT_EQ(std::filesystem::status(note.path()).type(), std::filesystem::file_type::fifo);
        EXPECT_FALSE(std::filesystem::exists(t.dir.file("p00.st7")));
        EXPECT_FALSE(note.Fired());
    }
    {
        // An image without a sky model.
        SliceFixture t;
        t.stars[1].Init();
        t.Answers({"10", "200", "20"}, t.dir.file("c.st7"));
        SliceallimagesfromimageList1Click(t.c);
        EXPECT_EQ(t.d.Messages().back(), " Error adding image ");
        EXPECT_FALSE(std::filesystem::exists(t.dir.file("c00.st7")));
    }
    {
        // A ramp longer than the common area.
        SliceFixture t;
        t.Answers({"5000", "200", "20"}, t.dir.file("d.st7"));
        SliceallimagesfromimageList1Click(t.c);
        EXPECT_EQ(t.d.Messages().back(), " Ramping > MaxHeight ");
        EXPECT_FALSE(std::filesystem::exists(t.dir.file("d00.st7")));
    }
    {
        // A height below one line is refused before anything is written.
        SliceFixture t;
        t.Answers({"10", "0", "20"}, t.dir.file("e.st7"));
        SliceallimagesfromimageList1Click(t.c);
        EXPECT_FALSE(std::filesystem::exists(t.dir.file("e.txt")));
        EXPECT_NE(t.d.Messages().back(), "  Ready ");
    }
    {
        // Cancel at the confirmation: nothing written, nothing further said.
        SliceFixture t;
        t.d.inputAnswers = {"10", "200", "20"};
        t.d.boxAnswers.push_back(kp::mrCancel);
        SliceallimagesfromimageList1Click(t.c);
        EXPECT_EQ(t.d.calls.back().kind, kp::DialogCall::Box);
        EXPECT_EQ(t.d.calls.back().caption, " Slice images and save to new files ");
    }
}

TEST(SliceImages, TheWindowsCommandTakesTheImageList)
{
    kt::TempDir dir;
    ft::FrameFixture f;
    const std::string path = dir.file("img.st7");
    ft::WriteSbig(path, 30, 50, [](int, int y) { return static_cast<uint16_t>(y); });
    f.Open({path});
    TFormBildausschnitt* w = f.Windows().at(0);
    f.dialogs.Reset();
    QAction* item = w->findChild<QAction*>("SliceallimagesfromimageList1");
    ASSERT_TRUE(item->isEnabled());
    f.frame->ImageList.clear();
    f.dialogs.inputAnswers = {"10", "20", "5"};
    f.dialogs.boxAnswers.push_back(kp::mrOk);
    f.dialogs.fileAnswers.push_back({dir.file("s.st7")});
    item->trigger();
    EXPECT_EQ(f.dialogs.Messages().back().rfind(" >=1 image must be in the Image List \n", 0), 0u);
}

} // namespace
