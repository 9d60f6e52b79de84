// The image window's measuring commands through their menu items: the items
// enabled, the background dialog, refusals of bad input, identify and delete
// at the star nearest the click, and a plate that the stars do not determine.
#include "FrameTestSupport.h"

#include "astrometry/Foto.h"
#include "astrometry/OneStar.h"
#include "astrometry/SettAstromVar.h"
#include "astrometry/Stars.h"
#include "astrometry/forms/FormAstrometrie.h"
#include "astrometry/forms/FormSettAstrom.h"
#include "files/FileInfo.h"
#include "frame/FormBildausschnitt.h"
#include "frame/ImageView.h"
#include "frame/MeasureCommands.h"
#include "frame/OKBottomDlg.h"
#include "measure/MesureStars.h"
#include "platform/qt/Latin1.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// An image of 120 x 100 pixels, sky 200, stars at (30.4, 40.2) and (80.7, 60.6).
struct Window {
    // Declared before f and therefore destroyed after it: the directory with the image file
    // outlives the frame that opened the file.
    kt::TempDir dir;
    ft::FrameFixture f;
    TFormBildausschnitt* w = nullptr;
    Window()
    {
        const std::string image = dir.file("stars.st7");
        ft::WriteSbig(image, 120, 100, [](int x, int y) {
            // Each star adds a round Gaussian of height 4000 with exp(-r²/4), about 3.3 pixels
            // wide at half height. The two are some 54 pixels apart, so neither shifts the other's
            // centroid. The brightest value stays near 4200, well inside 16 bits.
            double v = 200;
            for (auto [sx, sy] : {std::pair{30.4, 40.2}, std::pair{80.7, 60.6}})
                v += 4000 * std::exp(-((x - sx) * (x - sx) + (y - sy) * (y - sy)) / 4.0);
            return static_cast<uint16_t>(std::lround(v));
        });
        // No focal length in the header: the model asks for one in mm.
        f.dialogs.inputAnswers = {"1500"};
        f.Open({image});
        w = f.Windows().at(0);
        // Drops what opening the image put into the dialog record, so that message lists and
        // calls[0] in the tests begin with the command under test.
        f.dialogs.Reset();
    }
    // Sends a real right click at (x, y) so that the window learns the position, then triggers the
    // item directly instead of hitting it in the menu. The whole text has to match: "Add Reference
    // Star" does not pick "Add Reference Star, GSC Nr". A caption that is not found is a non-fatal
    // failure, and the test goes on.
    void Choose(int x, int y, const char* caption)
    {
        QTest::mousePress(w->Image1, Qt::RightButton, {}, QPoint(x, y));
        w->PopupMenu1->hide();
        QTest::mouseRelease(w->Image1, Qt::RightButton, {}, QPoint(x, y));
        for (QAction* a : w->PopupMenu1->actions())
            if (a->text() == QString::fromLatin1(caption)) {
                a->trigger();
                return;
            }
        ADD_FAILURE() << caption;
    }
    // For commands that need no click position. It looks up the object name, not the caption, and
    // the name must exist, since findChild returns null for an unknown one.
    void Trigger(const char* name) { w->findChild<QAction*>(QString::fromLatin1(name))->trigger(); }
    std::string LastMessage() const
    {
        const auto m = f.dialogs.Messages();
        // With no message this gives an empty text, so a test that expects one fails on its
        // comparison instead of calling back() on an empty list.
        return m.empty() ? std::string() : m.back();
    }
};

TEST(MeasureCommands, ItemsAreEnabled)
{
    Window t;
    for (const char* name :
         {"Background2", "Centroid1", "Centroid2", "Time1", "DeleteObject1", "IdentifyRefStar1", "AddReferenceStar1",
          "AddObjecttomesureinputxy1", "AddObjecttomesure1", "Center1", "CalculatePositions1", "corrathmosph1"}) {
        QAction* a = t.w->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->isEnabled()) << name;
    }
}

TEST(MeasureCommands, CentroidShowsTheStarsPosition)
{
    Window t;
    // The click is 0.6 columns off the star's centre at 30.4, so the tolerance of 0.05 below
    // passes only for a measured centre, not for the clicked pixel.
    t.Choose(31, 40, "Centroid");
    // "  X " + column + " Y " + image line, 4 decimals; the symmetric star within 0.05 pixel.
    const std::string m = t.LastMessage();
    // rfind from position 0 tests the beginning of the text only. In "  X 30.4000 Y 40.2000" the "
    // Y " is found at 11, so the column is the 7 characters from 4 on and the line begins at 14.
    ASSERT_EQ(m.rfind("  X ", 0), 0u) << m;
    const size_t y = m.find(" Y ");
    EXPECT_NEAR(std::stod(m.substr(4, y - 4)), 30.4, 0.05) << m;
    EXPECT_NEAR(std::stod(m.substr(y + 3)), 40.2, 0.05) << m;
}

TEST(MeasureCommands, BackgroundOpensTheDialogAndLeadsToTheNextStep)
{
    Window t;
    // Has to be queued before the command: the timer fires from the event loop that runs while the
    // dialog is open, and its click on OK is what closes the dialog and lets Choose return.
    QTimer::singleShot(0, t.f.frame->OKBottomDlg, [&] { t.f.frame->OKBottomDlg->OKBtn->click(); });
    // This spot is about 45 pixels from the nearer star, where the star's light has fallen to
    // nothing and only the sky of 200 is left to measure.
    t.Choose(100, 20, "Background");
    EXPECT_FALSE(t.f.frame->OKBottomDlg->isVisible());
    // The dialog's first answer ticks "Use background for astrometry": the sky of 200.
    EXPECT_NEAR(static_cast<double>(t.w->Bild->Background), 200, 1);
    EXPECT_EQ(t.w->LoadSetRefPending, 0);
    // Looked up by object name because the command has rewritten the item's text, so the caption
    // "Background" no longer finds it.
    QAction* bg = t.w->findChild<QAction*>("Background2");
    EXPECT_TRUE(bg->text().startsWith("BackGround  ")) << kp::FromQ(bg->text());
    EXPECT_EQ(t.w->PopupMenu1->defaultAction(), t.w->findChild<QAction*>("AddReferenceStarGSCNr1"));
}

TEST(MeasureCommands, BadInputChangesNothing)
{
    Window t;
    // A copy, not a reference, so it keeps the state from before the commands.
    const TOneStar before = *t.w->OneStar;
    struct Case {
        const char* name;
        int x, y;
        const char* caption;
        std::deque<std::string> answers;
        const char* message; // part of the last message
    };
    // The answers show the order of the questions for a reference star: Dec, then RA, then the
    // name. A bad answer is therefore the last one in its list, and "\x1b" stands for a cancelled
    // input. The centroid case clicks one pixel inside the last column (119) and the last row
    // (99), so the click itself is valid and only the box around it is not.
    const Case cases[] = {
        {"click below the image", 30, 300, "Add Reference Star", {}, " The click lies outside the image "},
        {"click right of the image", 500, 40, "Add Object to mesure", {}, " The click lies outside the image "},
        {"centroid box past the band", 118, 98, "Centroid", {}, "the box reaches past the image band"},
        {"Dec no number", 30, 40, "Add Reference Star", {"abc"}, "'abc'"},
        {"RA no number", 30, 40, "Add Reference Star", {"20", "12h"}, "'12h'"},
        {"the offered 1000", 30, 40, "Add Reference Star", {"1000"}, " DEC must lie between -90 and 90 degrees"},
        {"RA out of range", 30, 40, "Add Reference Star", {"20", "360"}, " RA must lie from 0 up to below 360"},
        {"position no number", 31, 40, "Add Object to mesure, input x,y", {"x1"}, "'x1'"},
        {"cancel the name", 30, 40, "Add Reference Star", {"20", "100", "\x1b"}, "Stopped"},
    };
    // The cases share one window, so anything a refused command left in the star list would also
    // fail the cases that follow.
    for (const Case& c : cases) {
        t.f.dialogs.Reset();
        t.f.dialogs.inputAnswers = c.answers;
        t.Choose(c.x, c.y, c.caption);
        EXPECT_NE(t.LastMessage().find(c.message), std::string::npos) << c.name << ": " << t.LastMessage();
        EXPECT_TRUE(t.w->Foto->Stars->StarList.empty()) << c.name;
        EXPECT_EQ(t.w->OneStar->RefValid, before.RefValid) << c.name;
        EXPECT_EQ(t.w->OneStar->RefRaSeconds, before.RefRaSeconds) << c.name;
        EXPECT_EQ(t.w->MesureStars->PreCentre, 0) << c.name;
    }
}

TEST(MeasureCommands, TheStarListLimitIsTheSettingAsItStands)
{
    // "Max number of reference stars" lowered and then raised in the settings
    // form holds at the next command, with no catalogue run in between.
    Window t;
    TStars& stars = *t.w->Foto->Stars;
    TFormSettAstrom& form = *t.f.frame->FormSettAstrom;
    t.Trigger("Settings1");
    // Setting the text is enough for the setting to follow; the form is neither confirmed nor
    // closed. The assertion makes sure of that before the limit is tested.
    form.Edit9->setText("3");
    ASSERT_EQ(t.w->SettAstromVar->MaxNumberRefStars, 3);
    // Adds a star at the same pixel and sky position each time. Such duplicates are accepted under
    // different names, so the length of the list alone decides when a star is refused.
    auto addByRaDec = [&](const std::string& name) {
        t.f.dialogs.Reset();
        t.f.dialogs.inputAnswers = {"20", "100", name};
        t.Choose(31, 40, "Add Reference Star");
    };
    for (const char* name : {"r1", "r2", "r3"})
        addByRaDec(name);
    ASSERT_EQ(stars.StarList.size(), 3u);
    addByRaDec("r4");
    EXPECT_EQ(t.f.dialogs.Messages(), std::vector<std::string>{StarListFullMessage(stars)});
    EXPECT_NE(t.LastMessage().find("(3 of 3 entries"), std::string::npos) << t.LastMessage();
    EXPECT_EQ(stars.StarList.size(), 3u);

    form.Edit9->setText("5");
    addByRaDec("r4");
    EXPECT_TRUE(t.f.dialogs.Messages().empty()) << t.LastMessage();
    EXPECT_EQ(stars.StarList.size(), 4u);
    // The GSC number command asks for its number instead of saying the list is full.
    t.f.dialogs.Reset();
    t.f.dialogs.inputAnswers = {"\x1b"};
    t.Choose(31, 40, "Add Reference Star, GSC Nr");
    // The used-up answer proves that the command got as far as its question; a refusal for a full
    // list would have left it in the queue.
    EXPECT_TRUE(t.f.dialogs.inputAnswers.empty());
    EXPECT_EQ(t.f.dialogs.Messages().front(), "Stopped ");
    EXPECT_EQ(stars.StarList.size(), 4u);
}

TEST(MeasureCommands, AFullStarListSaysSoAndAddsNothing)
{
    Window t;
    TStars& stars = *t.w->Foto->Stars;
    t.w->SettAstromVar->MaxNumberRefStars = 5;
    for (int i = 0; i < 5; ++i)
        t.w->Foto->AddStar(1, "star " + std::to_string(i), 10 + i, 10, 20, 30, 0, 0, 0, 0, 0, 0);
    // A model with a reference, which the GSC command would offer to take into the header.
    t.w->OneStar->SetRefStar(60, 50, 100, 20);
    const TOneStar before = *t.w->OneStar;
    const int batch = t.w->MesureStars->BatchCount;
    // The full-list message is built from the star list alone, so the limit just written to the
    // settings has to be carried over to it first. In the test above, the commands had already run
    // by then.
    TakeStarListLimit(*t.w);
    const std::string full = StarListFullMessage(stars);
    EXPECT_NE(full.find("(5 of 5 entries, \"Max number of reference stars\")"), std::string::npos) << full;
    for (const char* caption : {"Add Object to mesure", "Add Object to mesure, input x,y", "Add Reference Star",
                                "Add Reference Star, GSC Nr"}) {
        t.f.dialogs.Reset();
        // Enough answers for whichever of the four commands runs. That five are still there
        // afterwards shows that the limit is checked before the first question.
        t.f.dialogs.inputAnswers = {"31", "40", "20", "100", "A"};
        t.Choose(31, 40, caption);
        EXPECT_EQ(t.f.dialogs.Messages(), std::vector<std::string>{full}) << caption;
        EXPECT_EQ(t.f.dialogs.inputAnswers.size(), 5u) << caption; // nothing asked
        ASSERT_EQ(stars.StarList.size(), 5u) << caption;
        // The loop named the stars 0 to 4, so this also rules out that the last entry was replaced
        // while the length stayed the same.
        EXPECT_EQ(stars.StarList.back().Name, "star 4") << caption;
        EXPECT_TRUE(t.f.frame->ReportList.empty()) << caption;
        EXPECT_EQ(t.w->MesureStars->BatchCount, batch) << caption;
        EXPECT_EQ(t.w->OneStar->RefValid, before.RefValid) << caption;
    }

    // No place for "Center": the plate is not solved without it.
    const std::string header = t.w->Bild->FileInfo.GetItem("Right_ascension");
    t.f.dialogs.Reset();
    t.Trigger("CalculatePositions1");
    EXPECT_EQ(t.f.dialogs.Messages(), std::vector<std::string>{full});
    ASSERT_EQ(stars.StarList.size(), 5u);
    EXPECT_EQ(stars.StarList.back().Name, "star 4");
    EXPECT_TRUE(stars.OutputList.empty());
    EXPECT_TRUE(t.f.frame->ReportList.empty());
    // The form may not exist yet at this point; that counts the same as being hidden.
    EXPECT_FALSE(t.f.frame->FormAstrometrie && t.f.frame->FormAstrometrie->isVisible());
    EXPECT_EQ(t.w->Bild->FileInfo.GetItem("Right_ascension"), header);
    EXPECT_EQ(t.w->OneStar->GetPlate(), before.GetPlate());
    EXPECT_EQ(t.w->OneStar->RefRaSeconds, before.RefRaSeconds);
}

TEST(MeasureCommands, IdentifyAndDeleteActOnTheStarNearTheClick)
{
    Window t;
    t.Choose(31, 40, "Identify Ref Star");
    EXPECT_EQ(t.LastMessage(), " Not found. It can be only searched for added reference stars. ");

    t.f.dialogs.inputAnswers = {"20", "100", "A"};
    t.Choose(31, 40, "Add Reference Star");
    t.f.dialogs.inputAnswers = {"20.01", "100.01", "B"};
    t.Choose(81, 61, "Add Reference Star");
    ASSERT_EQ(t.w->Foto->Stars->StarList.size(), 2u);
    // The clicked column 81 is 0.3 away and outside the tolerance, so the value must come from
    // measuring the star.
    EXPECT_NEAR(static_cast<double>(t.w->Foto->Stars->StarList[1].Star->XP), 80.7, 0.1);

    t.f.dialogs.Reset();
    t.f.dialogs.boxAnswers = {kp::mrYes};
    // About 4.9 pixels from B and 56 from A. B is second in the list, so taking the first entry
    // instead of the nearest would show up here.
    t.Choose(84, 57, "Delete Object");
    ASSERT_EQ(t.f.dialogs.calls.size(), 1u);
    EXPECT_EQ(t.f.dialogs.calls[0].text.rfind(" Delete Object ? \n\nB \n", 0), 0u) << t.f.dialogs.calls[0].text;
    ASSERT_EQ(t.w->Foto->Stars->StarList.size(), 1u);
    EXPECT_EQ(t.w->Foto->Stars->StarList[0].Name, "A");

    t.f.dialogs.Reset();
    // Nearly 22 pixels from A, the one star left: too far to count as a hit, so nothing is
    // deleted.
    t.Choose(50, 50, "Delete Object");
    EXPECT_EQ(t.LastMessage(), " Not found. It can be only searched for added reference stars or added objects. ");
    EXPECT_EQ(t.w->Foto->Stars->StarList.size(), 1u);
}

TEST(MeasureCommands, APlateTheStarsDoNotDetermineKeepsThePreviousSolution)
{
    Window t;
    // Two typed stars, and a third on their line: no plate.
    t.f.dialogs.inputAnswers = {"20", "100", "A", "20.01", "100.01", "B"};
    // The six queued answers serve both commands: this one takes the first three, the next one the
    // rest.
    t.Choose(31, 40, "Add Reference Star");
    t.Choose(81, 61, "Add Reference Star");
    const long double x0 = t.w->Foto->Stars->StarList[0].Star->XP, y0 = t.w->Foto->Stars->StarList[0].Star->YP;
    const long double x1 = t.w->Foto->Stars->StarList[1].Star->XP, y1 = t.w->Foto->Stars->StarList[1].Star->YP;
    // C is A plus twice the step from A to B, about (131, 81), and its sky position continues the
    // same steps of 0.01 degrees. The column lies beyond the image's 120, which does not matter
    // for a star added directly. Three stars on one line say nothing about the scale across it.
    t.w->Foto->AddStar(1, "C", 2 * x1 - x0, 2 * y1 - y0, 100.02L, 20.02L, 0, 0, 0, 0, 0, 0);
    // The values to compare are taken after the stars were added, because adding a reference star
    // can itself change the model. A difference below can then only come from the calculation.
    const std::string ra = t.w->Bild->FileInfo.GetItem("Right_ascension");
    const long double ra0 = t.w->Foto->RA0;
    const int plate = t.w->OneStar->GetPlate();
    const long double refRa = t.w->OneStar->RefRaSeconds;

    t.f.dialogs.Reset();
    t.Trigger("CalculatePositions1");
    bool told = false;
    // Looks through the whole list, since the calculation may report other things before or after
    // this message.
    for (const std::string& m : t.f.dialogs.Messages())
        told |= m.find("do not determine the plate constants") != std::string::npos;
    EXPECT_TRUE(told);
    // Unlike the refusal for a full list, a failed solution still opens the form; only the header,
    // the model and the report list stay as they were.
    EXPECT_TRUE(t.f.frame->FormAstrometrie->isVisible());
    EXPECT_EQ(t.w->Bild->FileInfo.GetItem("Right_ascension"), ra);
    EXPECT_EQ(t.w->Foto->RA0, ra0);
    EXPECT_EQ(t.w->OneStar->GetPlate(), plate);
    EXPECT_EQ(t.w->OneStar->RefRaSeconds, refRa);
    EXPECT_TRUE(t.f.frame->ReportList.empty());
}

TEST(MeasureCommands, CentreAndTimeReport)
{
    Window t;
    // The centre is half the image size: 120 / 2 = 60 and 100 / 2 = 50.
    t.Trigger("Center1");
    // No plate and no position in the header: only the time part.
    EXPECT_EQ(t.LastMessage().rfind(
                  " \n-------------------------------------------------\nCenter at \n x 60.000  y 50.000\n", 0),
              0u)
        << t.LastMessage();
    t.f.dialogs.inputAnswers = {"20", "100", "A"};
    t.Choose(31, 40, "Add Reference Star");
    t.Trigger("Center1");
    EXPECT_NE(t.LastMessage().find(" Center aproximate positions calculated by one star "), std::string::npos);
    t.Choose(31, 40, "Mid Exposure Time");
    EXPECT_EQ(t.LastMessage().rfind(" Calculated by Shiftime: \n At line number  40    ", 0), 0u) << t.LastMessage();
}

} // namespace
