/*
 * Drives the image window's menu items that exchange positions with Guide through slew.dat and
 * slew_out.dat. The fixture opens a synthetic scan, gives it an astrometric model and points the
 * settings at a temporary folder that stands for Guide's. Tests then write slew.dat for a chosen
 * pixel or place a click on the star, trigger the action by its object name, and compare the
 * messages, the first visible line and the bytes on disk.
 */
#include "FrameTestSupport.h"

#include "astrometry/OneStar.h"
#include "astrometry/SlewFiles.h"
#include "astrometry/forms/FormSettAstrom.h"
#include "frame/FormBildausschnitt.h"
#include "platform/NumText.h"
#include "platform/qt/Latin1.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

// A 40 x 2000 drift scan with a symmetric star at column 20, line 130, and
// Guide's folder set in the settings form.
struct GuideFixture {
    kt::TempDir dir;
    kt::TempDir guide;
    ft::FrameFixture f;
    TFormBildausschnitt* w = nullptr;
    GuideFixture()
    {
        const std::string path = dir.file("img.st7");
        ft::WriteSbig(path, 40, 2000, [](int x, int y) {
            // The distance counts steps along columns and lines: the centre gets 5000, its four
            // direct neighbours 2000, and everything else, diagonals included, the background of
            // 200.
            const int d = std::abs(x - 20) + std::abs(y - 130);
            return static_cast<uint16_t>(d == 0 ? 5000 : d == 1 ? 2000 : 200);
        });
        f.Open({path});
        w = f.Windows().at(0);
        w->OneStar->Init();
        w->OneStar->SetCameraValues(1, 30, 0.009L, 0.009L, 40, 2000);
        w->OneStar->SetRefStar(20, 1000, 10.5L, 20.25L);
        f.frame->FormSettAstrom->Edit10->setText(kp::PathToQ(guide.path() + "/"));
        // Drops what opening the file recorded, so that tests can compare the complete message
        // list.
        f.dialogs.Reset();
    }
    // The name must be that of an existing action, since findChild gives null for an unknown one.
    void Trigger(const char* name) { w->findChild<QAction*>(name)->trigger(); }
    // The J2000 position that the catalogue prediction for the scan's date puts
    // on pixel (x, y), found by stepping the prediction onto it.
    void StarAt(long double x, long double y, long double& ra, long double& dec)
    {
        // The scan's own model gives the first guess, which the rounds below correct for the
        // difference to the catalogue prediction.
        ASSERT_EQ(w->OneStar->PixelToSky(x, y, ra, dec), 1);
        const TEquatorOfDate date = ScanEquator(w->Bild->FileInfo);
        ASSERT_TRUE(date.HasDate());
        // Each round predicts the pixel of the current guess, converts both that pixel and the
        // wanted one to sky positions with the same model, and adds their difference to the guess.
        // The remaining error shrinks from round to round.
        for (int k = 0; k < 4; ++k) {
            long double px = 0, py = 0, raP = 0, decP = 0, raT = 0, decT = 0;
            ASSERT_EQ(CatalogueSkyToPixel(*w->OneStar, date, ra, dec, px, py), 1);
            ASSERT_EQ(w->OneStar->PixelToSky(px, py, raP, decP), 1);
            ASSERT_EQ(w->OneStar->PixelToSky(x, y, raT, decT), 1);
            ra += raT - raP;
            dec += decT - decP;
        }
    }
    // slew.dat pointing at pixel (x, y), in J2000 as Guide writes it.
    void GuideAt(long double x, long double y)
    {
        long double ra = 0, dec = 0;
        StarAt(x, y, ra, dec);
        char bytes[64];
        // With values of at most 10 characters this makes 1 + 10 + 8 + 10 + 2 = 31 bytes, above
        // the 29 below which the file is reported as too short.
        std::snprintf(bytes, sizeof bytes, "0%10.6Lf        %10.6Lf\r\n", ra, dec);
        kt::WriteFile(guide.file("slew.dat"), bytes);
    }
};

TEST(GuideLink, GoToPosOfGuideAsksOutsideTheImageThenScrollsNextToIt)
{
    GuideFixture t;
    t.GuideAt(-50, 1500);
    t.f.dialogs.boxAnswers.push_back(kp::mrYes);
    t.Trigger("GoToPosOfGuide1");
    const auto m = t.f.dialogs.Messages();
    ASSERT_EQ(m.size(), 2u);
    // rfind with position 0 tests for a prefix: the message must begin with a negative x.
    EXPECT_EQ(m[0].rfind(" x -", 0), 0u) << m[0];
    EXPECT_NE(m[0].find(" Goto y 1"), std::string::npos) << m[0];
    EXPECT_NE(m[0].find(" \n position of Guide is outside the image \n (width=40 height= 2000 ) "), std::string::npos);
    EXPECT_EQ(m[1], " Go to a positon in the image, next to the position of Guide ?");
    EXPECT_NEAR(t.w->Bild->FirstLine, 1500 - 255, 2);

    // No to the question leaves the view.
    t.w->GotoLine(0);
    t.f.dialogs.Reset();
    t.f.dialogs.boxAnswers.push_back(kp::mrNo);
    t.Trigger("GotothepositionofGuide1");
    EXPECT_EQ(t.f.dialogs.Messages().size(), 2u);
    EXPECT_EQ(t.w->Bild->FirstLine, 0);
}

TEST(GuideLink, GoToPosOfGuideInsideAskesNothingAndStartsAtLineZeroNearTheTop)
{
    GuideFixture t;
    t.w->GotoLine(900);
    t.GuideAt(20, 100);
    t.Trigger("GotothepositionofGuide1");
    const auto m = t.f.dialogs.Messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].find("outside"), std::string::npos);
    // 100 - 255 would be negative, so the first line is held at 0.
    EXPECT_EQ(t.w->Bild->FirstLine, 0);
    // Guide's J2000 position comes to its pixel of the scan's date.
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(m[0].c_str(), " x %lf Goto y %lf", &x, &y), 2) << m[0];
    EXPECT_NEAR(x, 20, 0.01);
    EXPECT_NEAR(y, 100, 0.01);
}

TEST(GuideLink, BadSlewDatIsReportedAndNothingScrolls)
{
    GuideFixture t;
    t.w->GotoLine(900);
    const std::string offSky =
        " slew.dat of Guide holds a position off the sky (RA 0 to 360, Dec -90 to 90 degrees): " +
        t.guide.file("slew.dat");
    // The first row has 11 bytes and fails on length. The others have exactly 29, so they pass
    // that test and reach the checks of the numbers; 1e400, too large for a double, must be
    // reported as off the sky and not as unreadable.
    const struct {
        std::string bytes, message;
    } rows[] = {
        {" 10.5      ", " slew.dat of Guide is too short (less than 29 bytes): " + t.guide.file("slew.dat")},
        {" ten       ignored 20.25     ", " slew.dat of Guide holds no position: " + t.guide.file("slew.dat")},
        {" 1e400     ignored 20.25     ", offSky},
        {" -720      ignored 20.25     ", offSky},
        {" 10.5      ignored 1000      ", offSky},
        {" 10.5      ignored -95       ", offSky},
    };
    for (const auto& r : rows) {
        kt::WriteFile(t.guide.file("slew.dat"), r.bytes);
        t.f.dialogs.Reset();
        t.Trigger("GoToPosOfGuide1");
        EXPECT_EQ(t.f.dialogs.Messages(), std::vector<std::string>{r.message});
        EXPECT_EQ(t.w->Bild->FirstLine, 900);
    }
    // Without a model there is nothing to convert.
    t.GuideAt(20, 100);
    // Init comes after GuideAt, because GuideAt itself needs the model to compute the position it
    // writes.
    t.w->OneStar->Init();
    t.f.dialogs.Reset();
    t.Trigger("GoToPosOfGuide1");
    EXPECT_EQ(t.f.dialogs.Messages(),
              std::vector<std::string>{"Error: No reference star(s) known, first add reference star(s) "});
    EXPECT_EQ(t.w->Bild->FirstLine, 900);
}

TEST(GuideLink, MissingSlewDatIsAskedForAndItsFolderBecomesGuidesFolder)
{
    GuideFixture t;
    t.f.frame->FormSettAstrom->Edit10->setText("");
    kt::TempDir other;
    // This slew.dat is never created. The folder of the chosen name is adopted all the same, with
    // a slash at its end.
    t.f.dialogs.fileAnswers.push_back({other.file("slew.dat")});
    t.f.dialogs.fileAnswers.push_back({}); // the second dialog cancelled
    t.Trigger("GoToPosOfGuide1");
    ASSERT_GE(t.f.dialogs.calls.size(), 1u);
    EXPECT_EQ(t.f.dialogs.calls[0].caption, "Put in slew.dat in the Guide path");
    EXPECT_EQ(t.f.frame->FormSettAstrom->GuideFolder(), other.path() + "/");
    EXPECT_EQ(t.w->GuidePath, other.path() + "/");
}

TEST(GuideLink, SlewGuideWritesTheStarsPositionIntoTheExistingFileWhateverItsCase)
{
    GuideFixture t;
    const std::string out = t.guide.file("Slew_Out.DAT");
    // The filler shows how much is overwritten: 22 of the 40 bytes must survive, so the position
    // replaces the start of the file without truncating it.
    kt::WriteFile(out, std::string(40, 'z'));
    t.w->GotoLine(100);
    // The click is two columns beside the star, and with the first line at 100 ClickY becomes 29.
    // The position expected below is that of the star's centre (20, 130), so a click close to the
    // star is enough.
    t.w->ClickX = 22;
    t.w->ClickY = 130 - t.w->Bild->FirstLine - 1;
    t.Trigger("SlewGuidetothispos1");
    // Guide is sent the J2000 position of the star, not the lines' own.
    long double ra = 0, dec = 0;
    t.StarAt(20, 130, ra, dec);
    EXPECT_EQ(t.f.dialogs.Messages(),
              std::vector<std::string>{" Slew Guide to Rae " + SlewRaText(ra) + " dec " + SlewDecText(ra, dec)});
    EXPECT_EQ(kt::ReadFile(out), SlewOutBytes(ra, dec) + std::string(22, 'z'));

    t.w->OneStar->Init();
    t.f.dialogs.Reset();
    // Emptied first, so that any byte written without a model would show.
    kt::WriteFile(out, "");
    t.Trigger("SlewGuidetothispos1");
    EXPECT_EQ(t.f.dialogs.Messages(),
              std::vector<std::string>{"Error: No reference star(s) known, first add reference star(s) "});
    EXPECT_EQ(kt::ReadFile(out), "");
}

TEST(GuideLink, SlewOutThatIsNoRegularFileIsRefusedAndLeftAsItWas)
{
    GuideFixture t;
    const std::string out = t.guide.file("slew_out.dat");
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "device");
        const std::unique_ptr<kt::ScopedFifo> fifo = kt::MakeNoRegularFile(out, pipe);
        // Taken before the action and compared afterwards, to show that the node was neither
        // replaced nor changed into a regular file.
        const std::string before = kt::NodeIdentity(out);
        t.w->GotoLine(100);
        t.w->ClickX = 22;
        t.w->ClickY = 130 - t.w->Bild->FirstLine - 1;
        t.f.dialogs.Reset();
        t.Trigger("SlewGuidetothispos1");
        const std::vector<std::string> messages = t.f.dialogs.Messages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[1], " Can not open " + out + " , it is not a regular file ");
        EXPECT_EQ(kt::NodeIdentity(out), before);
        // The pointer may be null, so the check that the pipe was left alone runs only when there
        // is one.
        if (fifo) {
            EXPECT_FALSE(fifo->Fired());
        }
        // Frees the name for the node of the next pass.
        std::filesystem::remove(out);
    }
}

TEST(GuideLink, ItemsAreEnabledAndTheSuperfluousOneStaysHidden)
{
    GuideFixture t;
    for (const char* name : {"GoToPosOfGuide1", "GotothepositionofGuide1", "SlewGuidetothispos1", "StartCharon1"})
        EXPECT_TRUE(t.w->findChild<QAction*>(name)->isEnabled()) << name;
    // The action still exists as a child of the window and is merely invisible, so findChild finds
    // it.
    EXPECT_FALSE(t.w->findChild<QAction*>("ReferenceToGuide1")->isVisible());
}

} // namespace
