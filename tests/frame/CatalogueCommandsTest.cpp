// The catalogue commands on the sample drift scan and its own synthetic
// catalogue (tools/make_sample, tools/gen_catalogues --sample): solving with
// all GSC or USNO-A stars, a star added by its GSC number, the moving object
// measured after the solution up to its report line, and bad catalogue input.
// The truth comes from the generator's own geometry (tools/synthetic/SampleSky.h).
#include "FrameTestSupport.h"

#include "astrometry/Foto.h"
#include "astrometry/OneStar.h"
#include "astrometry/SettAstromVar.h"
#include "astrometry/Stars.h"
#include "astrometry/forms/FormSettAstrom.h"
#include "files/FileInfo.h"
#include "frame/FormBildausschnitt.h"
#include "measure/MesureStars.h"
#include "platform/Paths.h"
#include "report/forms/ReportForm1.h"
#include "support/TestSupport.h"
#include "synthetic/SampleSky.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// A program folder of its own with the shipped settings, the sample's
// catalogue and the sample image.
class SampleHome {
public:
    SampleHome()
    {
        if (const char* h = std::getenv("KESTRAVA_HOME"))
            old_ = h;
        ::setenv("KESTRAVA_HOME", dir.path().c_str(), 1);
        kp::ResetProgramFolder();
        fs::create_directories(dir.file("set"));
        for (const char* f : {"settast.ini", "drivegsclist.ini", "driveUSNOList.ini"})
            fs::copy_file(std::string(KESTRAVA_SOURCE_DIR) + "/data/set/" + f, dir.file(std::string("set/") + f));
        EXPECT_EQ(kt::RunTool(std::string(KESTRAVA_BINARY_DIR) + "/gen_catalogues", {"--sample", dir.path()}), 0);
        fs::create_directories(dir.file("sample"));
        image = dir.file("sample/drift_sample.st7");
        EXPECT_EQ(kt::RunTool(std::string(KESTRAVA_BINARY_DIR) + "/make_sample", {image}), 0);
    }
    ~SampleHome()
    {
        ::setenv("KESTRAVA_HOME", old_.c_str(), 1);
        kp::ResetProgramFolder();
    }
    kt::TempDir dir;
    std::string image;

private:
    std::string old_;
};

struct Sample {
    SampleHome home;
    ft::FrameFixture f;
    TFormBildausschnitt* w = nullptr;
    kf::SampleGeometry g;
    std::vector<kf::SampleStar> stars = kf::SampleStars(g);

    Sample()
    {
        f.Open({home.image});
        w = f.Windows().at(0);
        f.dialogs.Reset();
    }
    void Trigger(const char* name) { w->findChild<QAction*>(QString::fromLatin1(name))->trigger(); }

    // Catalogue stars the commands should take: inside the margins and the line
    // window, in the magnitude window and (GSC) within the position error.
    std::vector<const kf::SampleStar*> Candidates(int margin, bool posError) const
    {
        const TSettAstromVar& s = *w->SettAstromVar;
        std::vector<const kf::SampleStar*> out;
        for (const kf::SampleStar& st : stars) {
            const double x = g.Column(st.ra, st.dec), y = g.Line(st.ra, st.dec);
            if (x < 8 + 1 || x > g.Width - 9 || y < margin + 1 || y > g.Height - margin - 1 || y < s.FirstLineImage ||
                st.mag > s.MaxMagGSC || st.mag < s.MinMagGSC || (posError && st.posError > s.MaxPosError))
                continue;
            out.push_back(&st);
        }
        return out;
    }
    // The catalogue stars the commands leave out for their position error.
    std::vector<const kf::SampleStar*> HeldOut() const
    {
        std::vector<const kf::SampleStar*> out;
        for (const kf::SampleStar* s : Candidates(18, false))
            if (s->posError > w->SettAstromVar->MaxPosError)
                out.push_back(s);
        return out;
    }

    // Measures a star at its true pixel with the window's measurer.
    bool MeasureAt(double x, double y, long double& X, long double& Y, long double& I)
    {
        w->LoadBand(static_cast<int>(y) - w->Geometry.Height / 2);
        w->PrepareMesure();
        w->MesureStars->PreCentre = 1;
        return w->MesureStars->Mesure(static_cast<int>(std::lround(x)),
                                      static_cast<int>(std::lround(y)) - w->Bild->FirstLine, X, Y, I) == 1;
    }

    // The held-out stars as objects of the solved plate: the RMS distance of
    // their computed positions from the catalogue, arc seconds.
    double HeldOutRms()
    {
        const std::vector<const kf::SampleStar*> held = HeldOut();
        EXPECT_GE(held.size(), 20u);
        std::map<std::string, const kf::SampleStar*> byName;
        for (const kf::SampleStar* s : held) {
            long double X, Y, I;
            if (!MeasureAt(g.Column(s->ra, s->dec), g.Line(s->ra, s->dec), X, Y, I))
                continue;
            const std::string name = "held " + std::to_string(s->region) + " " + std::to_string(s->number);
            w->Foto->AddStar(0, name, X, Y, 0, 0, 0, 0, 0, I, 0, 0);
            byName[name] = s;
        }
        EXPECT_EQ(w->Foto->CalculatePositions(), 1);
        double sum = 0;
        int n = 0;
        for (const TOutputEntry& e : w->Foto->Stars->OutputList) {
            const auto it = byName.find(e.Name);
            if (it == byName.end())
                continue;
            const double dra =
                static_cast<double>(e.Star->RA - it->second->ra) * std::cos(it->second->dec * M_PI / 180);
            const double ddec = static_cast<double>(e.Star->Dec - it->second->dec);
            sum += (dra * dra + ddec * ddec) * 3600 * 3600;
            ++n;
        }
        EXPECT_GE(n, static_cast<int>(held.size()) * 9 / 10);
        return n ? std::sqrt(sum / n) : 1e9;
    }

    // The reference stars of the plate by name, and how many sit on their true pixel.
    int OnTheirStar(const std::vector<const kf::SampleStar*>& candidates, bool byGscName)
    {
        int good = 0;
        for (const kf::SampleStar* s : candidates) {
            const double x = g.Column(s->ra, s->dec), y = g.Line(s->ra, s->dec);
            for (const TStarEntry& e : w->Foto->Stars->StarList) {
                if (e.Star->Kind == 0)
                    continue;
                const bool named = byGscName
                                       ? e.Name == "GSC " + std::to_string(s->region) + " " + std::to_string(s->number)
                                       : e.Name == "USNO" && std::abs(static_cast<double>(e.Star->RA) - s->ra) < 1e-5;
                if (named && std::abs(static_cast<double>(e.Star->XP) - x) < 1 &&
                    std::abs(static_cast<double>(e.Star->YP) - y) < 1) {
                    ++good;
                    break;
                }
            }
        }
        return good;
    }
};

TEST(CatalogueCommands, ItemsAreEnabled)
{
    Sample t;
    for (const char* name : {"AddallGSCStarsasReferenceStars1", "AddUSNOStarsasReferenceStars1",
                             "AddReferenceStarGSCNr1", "FindGSCStar1"}) {
        QAction* a = t.w->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->isEnabled()) << name;
    }
    // A hidden item reads as disabled in Qt; it stays hidden.
    EXPECT_FALSE(t.w->findChild<QAction*>("Test1")->isVisible());
}

TEST(CatalogueCommands, AllGscStarsSolveTheSample)
{
    Sample t;
    t.Trigger("AddallGSCStarsasReferenceStars1");
    const std::vector<std::string> m = t.f.dialogs.Messages();
    ASSERT_EQ(m.size(), 1u) << (m.empty() ? "" : m.back());
    EXPECT_EQ(m[0].rfind(" Positions calculated  \n   residuals: ", 0), 0u) << m[0];

    const auto candidates = t.Candidates(18, true);
    ASSERT_GE(candidates.size(), 150u);
    EXPECT_GE(t.OnTheirStar(candidates, true), static_cast<int>(candidates.size() * 8 / 10));
    EXPECT_GE(t.w->Foto->NumberOfRefStars, static_cast<int>(candidates.size() * 8 / 10));
    EXPECT_EQ(t.w->Bild->FirstLine, t.w->SavedFirstLine);
    EXPECT_LT(t.HeldOutRms(), 0.3);
    // The next step of the usual order of work is marked.
    QAction* calc = t.w->findChild<QAction*>("CalculatePositions1");
    EXPECT_EQ(qobject_cast<QMenu*>(calc->parent())->defaultAction(), calc);
    EXPECT_EQ(t.w->PopupMenu1->defaultAction(), t.w->findChild<QAction*>("AddObjecttomesure1"));
}

TEST(CatalogueCommands, UsnoStarsSolveTheSample)
{
    Sample t;
    t.Trigger("AddUSNOStarsasReferenceStars1");
    const std::vector<std::string> m = t.f.dialogs.Messages();
    ASSERT_EQ(m.size(), 1u) << (m.empty() ? "" : m.back());
    EXPECT_EQ(m[0].rfind(" Positions calculated \n Residuals: ", 0), 0u) << m[0];
    // The zone holds the stars of small position error only.
    const auto candidates = t.Candidates(8, true);
    ASSERT_GE(candidates.size(), 150u);
    EXPECT_GE(t.OnTheirStar(candidates, false), static_cast<int>(candidates.size() * 8 / 10));
    EXPECT_LT(t.HeldOutRms(), 0.3);
}

// The list holds at most "Max number of reference stars" entries: a run keeps
// one of them for "Center", and on a list already full says so and solves nothing.
TEST(CatalogueCommands, AFullStarListSaysSoAndSolvesNothing)
{
    for (const char* command : {"AddallGSCStarsasReferenceStars1", "AddUSNOStarsasReferenceStars1"}) {
        SCOPED_TRACE(command);
        Sample t;
        TStars& stars = *t.w->Foto->Stars;
        t.w->SettAstromVar->MaxNumberRefStars = 5;
        t.Trigger(command);
        ASSERT_EQ(stars.StarList.size(), 5u);
        EXPECT_EQ(stars.StarList.back().Name, "Center");
        const size_t rows = t.f.frame->ReportList.size();

        t.f.dialogs.Reset();
        t.Trigger(command);
        EXPECT_EQ(t.f.dialogs.Messages(), std::vector<std::string>{StarListFullMessage(stars)});
        EXPECT_EQ(stars.StarList.size(), 5u);
        EXPECT_EQ(t.f.frame->ReportList.size(), rows);
    }
}

TEST(CatalogueCommands, StarByGscNumberLandsOnItsStar)
{
    Sample t;
    const kf::SampleStar* star = nullptr;
    for (const kf::SampleStar* s : t.Candidates(300, true))
        if (s->mag < 13 && (!star || s->mag < star->mag))
            star = s;
    ASSERT_NE(star, nullptr);
    const double x = t.g.Column(star->ra, star->dec), y = t.g.Line(star->ra, star->dec);
    t.w->GotoLine(static_cast<int>(y) - 100);
    t.w->ClickX = static_cast<int>(std::lround(x)) + 1;
    t.w->ClickY = static_cast<int>(std::lround(y)) - t.w->Bild->FirstLine - 1;
    const std::string text = std::to_string(star->region) + "  " + std::to_string(star->number);

    struct Case {
        std::string typed;
        const char* message; // the last message; "" none
    } cases[] = {{"abc", " Input Error , no GSC number "},
                 {std::to_string(star->region), " Input Error , no GSC number "},
                 {"9538 1", " Input Error , no GSC number "},
                 {std::to_string(star->region) + " 99999", "Error acessing GSC "},
                 {text, ""}};
    for (const Case& c : cases) {
        const size_t before = t.w->Foto->Stars->StarList.size();
        t.f.dialogs.Reset();
        t.f.dialogs.inputAnswers = {c.typed};
        t.Trigger("AddReferenceStarGSCNr1");
        const std::vector<std::string> m = t.f.dialogs.Messages();
        if (*c.message) {
            // Its message, then the offer to take the model's centre into the header.
            ASSERT_GE(m.size(), 2u) << c.typed;
            EXPECT_EQ(m[m.size() - 2], c.message) << c.typed;
            EXPECT_EQ(t.w->Foto->Stars->StarList.size(), before) << c.typed;
            continue;
        }
        ASSERT_EQ(t.w->Foto->Stars->StarList.size(), before + 1) << (m.empty() ? "" : m.back());
        const TStarEntry& e = t.w->Foto->Stars->StarList.back();
        EXPECT_EQ(e.Name, text);
        EXPECT_NEAR(static_cast<double>(e.Star->XP), x, 0.3);
        EXPECT_NEAR(static_cast<double>(e.Star->YP), y, 0.3);
        EXPECT_NEAR(static_cast<double>(e.Star->RA), star->ra, 1e-9);
        EXPECT_NEAR(static_cast<double>(e.Star->Dec), star->dec, 1e-9);
        // The star is the model's new reference, and the guidance moves on.
        EXPECT_NEAR(static_cast<double>(t.w->OneStar->RefX), static_cast<double>(e.Star->XP), 1e-9);
        QAction* all = t.w->findChild<QAction*>("AddallGSCStarsasReferenceStars1");
        EXPECT_EQ(qobject_cast<QMenu*>(all->parent())->defaultAction(), all);
    }
}

TEST(CatalogueCommands, TheHeaderQuestionComesUntilItIsAnsweredYesOnce)
{
    Sample t;
    const kf::SampleStar* star = t.Candidates(300, true).at(0);
    const double x = t.g.Column(star->ra, star->dec), y = t.g.Line(star->ra, star->dec);
    t.w->GotoLine(static_cast<int>(y) - 100);
    t.w->ClickX = static_cast<int>(std::lround(x));
    t.w->ClickY = static_cast<int>(std::lround(y)) - t.w->Bild->FirstLine;
    const std::string text = std::to_string(star->region) + " " + std::to_string(star->number);
    const char* const question = " Set RA, DEC in file info to new values, calculated from 1 ref star ?";
    TFileInfo& info = t.w->Bild->FileInfo;
    const double headerRa = info.GetRightAscension();

    // No leaves the question for the next star; after one Yes it is not asked again.
    struct Step {
        int answer; // to the question, when it comes
        bool asked;
    } const steps[] = {{kp::mrNo, true}, {kp::mrYes, true}, {kp::mrYes, false}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        info.SetRightAscension(headerRa);
        t.f.dialogs.Reset();
        t.f.dialogs.inputAnswers = {text};
        t.f.dialogs.boxAnswers = {steps[i].answer};
        t.Trigger("AddReferenceStarGSCNr1");
        ASSERT_EQ(t.w->Foto->Stars->StarList.size(), i + 1);
        const std::vector<std::string> m = t.f.dialogs.Messages();
        EXPECT_EQ(std::count(m.begin(), m.end(), question), steps[i].asked ? 1 : 0);
        if (steps[i].asked && steps[i].answer == kp::mrYes) {
            // The model's position of the centre pixel, which the new reference star moved.
            long double ra = 0, dec = 0;
            ASSERT_EQ(CataloguePixelToSky(*t.w->OneStar, ScanEquator(info), t.g.Width / 2, t.g.Height / 2, ra, dec), 1);
            EXPECT_NEAR(info.GetRightAscension(), static_cast<double>(ra), 1e-6); // the header keeps 7 decimals
            EXPECT_NE(info.GetRightAscension(), headerRa);
        } else {
            EXPECT_EQ(info.GetRightAscension(), headerRa);
        }
    }
}

TEST(CatalogueCommands, MovingObjectReachesTheReportWithinHalfAnArcSecond)
{
    Sample t;
    t.Trigger("AddallGSCStarsasReferenceStars1");
    const kf::SampleObject o = kf::SampleMovingObject(t.g);
    t.w->GotoLine(static_cast<int>(o.line) - 100);
    t.w->ClickX = static_cast<int>(std::lround(o.column));
    t.w->ClickY = static_cast<int>(std::lround(o.line)) - t.w->Bild->FirstLine;
    t.f.dialogs.Reset();
    t.f.dialogs.inputAnswers = {"K24G05X"};
    t.f.dialogs.boxAnswers = {kp::mrYes}; // on to Calculate Positions
    t.Trigger("AddObjecttomesure1");
    ASSERT_EQ(t.f.frame->ReportList.size(), 1u) << t.f.dialogs.Messages().size();

    t.Trigger("CreateReport1");
    TReportForm1* report = t.f.frame->ReportForm1;
    ASSERT_NE(report, nullptr);
    report->Button4Click();
    ASSERT_EQ(report->ListBox1->count(), 1);
    report->ListBox1->item(0)->setSelected(true);
    report->ListBox1DblClick(); // the row into the fields, its line into the objects text
    const std::vector<std::string> lines = TReportForm1::LinesOf(report->RichEditObjects).Lines();
    ASSERT_FALSE(lines.empty());
    const std::string& line = lines.back();
    ASSERT_EQ(line.size(), 80u) << line;
    // Columns 33-44 "HH MM SS.sss", 45-56 "sDD MM SS.ss".
    const double ra =
        (std::stod(line.substr(32, 2)) + std::stod(line.substr(35, 2)) / 60 + std::stod(line.substr(38, 6)) / 3600) *
        15;
    const double decAbs =
        std::stod(line.substr(45, 2)) + std::stod(line.substr(48, 2)) / 60 + std::stod(line.substr(51, 5)) / 3600;
    const double dec = line[44] == '-' ? -decAbs : decAbs;
    EXPECT_LT(std::abs(ra - o.ra) * std::cos(o.dec * M_PI / 180) * 3600, 0.5) << line;
    EXPECT_LT(std::abs(dec - o.dec) * 3600, 0.5) << line;
}

TEST(CatalogueCommands, BadCatalogueInputChangesNothing)
{
    // The GSC folders empty: no region file can be fetched.
    {
        Sample t;
        t.f.frame->FormSettAstrom->ListBox3->clear();
        t.Trigger("AddallGSCStarsasReferenceStars1");
        const std::vector<std::string> m = t.f.dialogs.Messages();
        ASSERT_FALSE(m.empty());
        EXPECT_NE(m.front().find("copying files to the current dir , error number: 1"), std::string::npos) << m.front();
        EXPECT_EQ(m.back().find(" Positions calculated"), std::string::npos) << m.back();
        EXPECT_TRUE(t.w->Foto->Stars->StarList.empty());
        EXPECT_TRUE(t.f.frame->ReportList.empty());
    }
    // A region file cut short: its region is refused, the others solve.
    {
        Sample t;
        const std::string cut = t.home.dir.file("sample/catalogue/gsc/GSC/N0730/0949.GSC");
        fs::resize_file(cut, 8640 + 45 * 3);
        t.Trigger("AddallGSCStarsasReferenceStars1");
        const std::vector<std::string> m = t.f.dialogs.Messages();
        ASSERT_FALSE(m.empty());
        EXPECT_NE(m.front().find("error number: 1"), std::string::npos) << m.front();
        for (const TStarEntry& e : t.w->Foto->Stars->StarList)
            EXPECT_NE(e.Name.rfind("GSC 949 ", 0), 0u) << e.Name;
    }
    // No catalogue star inside the image: the model points at another sky.
    {
        Sample t;
        t.w->OneStar->SetRefStar(512, 4000, 10.0L, 12.5L);
        t.Trigger("AddallGSCStarsasReferenceStars1");
        const std::vector<std::string> m = t.f.dialogs.Messages();
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(m[m.size() - 2].rfind("  No GSC files found", 0), 0u) << m[m.size() - 2];
        EXPECT_EQ(m.back().rfind(" Some errors opening GSC files  : , File not found :", 0), 0u) << m.back();
        EXPECT_TRUE(t.w->Foto->Stars->StarList.empty());
        t.f.dialogs.Reset();
        t.Trigger("AddUSNOStarsasReferenceStars1");
        ASSERT_FALSE(t.f.dialogs.Messages().empty());
        EXPECT_EQ(t.f.dialogs.Messages().back(), " No USNO star found in the image, no positions can be calculated ");
        EXPECT_TRUE(t.w->Foto->Stars->StarList.empty());
    }
}

} // namespace
