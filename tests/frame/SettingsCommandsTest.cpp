// The image window's settings, reference-star file, delete, compare and cache
// commands, driven through their menu items on real windows of a frame.
#include "FrameTestSupport.h"

#include "astrometry/Foto.h"
#include "astrometry/OneStar.h"
#include "astrometry/SettAstromVar.h"
#include "astrometry/Stars.h"
#include "astrometry/forms/FormAstrometrie.h"
#include "astrometry/forms/FormSettAstrom.h"
#include "files/FileInfo.h"
#include "frame/FormBildausschnitt.h"
#include "measure/MesureStars.h"
#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Both are even, so W / 2 = 30 and H / 2 = 25 are exact and name the pixel that AddSkyStar takes
// as the sky centre. Star positions in the tests must stay inside 60 x 50.
constexpr int W = 60, H = 50;
// 1.5e-3 degrees are 5.4'' per pixel, so the 60 columns span 0.09 degrees.
constexpr long double Scale = 1.5e-3L; // degrees per pixel of the synthetic sky

// The returned path ends in a slash, so callers append a bare file name. The tests share this
// folder, which is why their files have different names: a stray .in1 or .bin beside an image
// would change what the load button offers.
std::string Dir()
{
    const std::string dir = kp::ProgramFile("settingscommands");
    kp::ForceDirectories(dir);
    return dir + "/";
}

// An image with what a plate solution needs in its header: 40 inch focal
// length, 9 micron pixels, centre RA 150, Dec 20, no drift.
std::string WriteImage(
    const std::string& name, const ft::PixelFn& pixel = [](int, int) { return uint16_t{0x1010}; })
{
    const std::string path = Dir() + name;
    TFileInfo fi;
    fi.SetWidth(W);
    fi.SetHeight(H);
    fi.SetBackground(200);
    fi.SetRange(512);
    fi.SetFocalLength(40);
    fi.SetXPixelSize(0.009);
    fi.SetYPixelSize(0.009);
    fi.AddNewItems();
    fi.SetRightAscension(150);
    fi.SetDeclination(20);
    // The header goes out first and the file is then reopened ReadWrite, so that the pixels can be
    // added behind it without losing it. The checks are EXPECT and not ASSERT because a function
    // that returns a value cannot use ASSERT.
    EXPECT_EQ(fi.WriteFileInfo(path, 1), 0);
    kp::TFile f;
    EXPECT_TRUE(f.Open(path, kp::TFile::Mode::ReadWrite));
    std::string pixels;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Pixels are 16 bits wide, low byte first, line after line: 0x1234 becomes the bytes
            // 34 12. The default 0x1010 reads the same in either byte order, so only a test with
            // its own pixel function depends on it.
            const uint16_t v = pixel(x, y);
            pixels += static_cast<char>(v & 0xFF);
            pixels += static_cast<char>(v >> 8);
        }
    // 60 x 50 pixels of two bytes make 6000 bytes, placed directly after the fixed-size header.
    EXPECT_TRUE(f.WriteExactAt(TFileInfo::SbigHeaderSize, pixels.data(), pixels.size()));
    return path;
}

// Qt reports a hidden item as disabled whatever it was set to.
QAction* Item(TFormBildausschnitt& w, const char* name, bool hidden = false)
{
    QAction* a = w.findChild<QAction*>(name);
    EXPECT_NE(a, nullptr) << name;
    // Each lookup also checks that the command is enabled at that moment, unless the caller passes
    // hidden. The test of a first keeps a failed lookup from reading through a null pointer here.
    EXPECT_TRUE(a && (hidden || a->isEnabled())) << name;
    return a;
}

// Reference star i of the synthetic sky seen at column x, line y of an image
// whose column 0 lies shift pixels east of the first image's.
void AddSkyStar(TFormBildausschnitt& w, int i, long double x, long double y, int shift = 0)
{
    // Dividing by cos(Dec) keeps a column 1.5e-3 degrees wide on the sky; at Dec 20 that is about
    // 1.596e-3 degrees of RA. Adding shift gives a star the same RA from either image: column 30
    // with shift 0 and column 10 with shift 20 both yield exactly 150.
    const long double ra = 150 + (x + shift - W / 2) * Scale / std::cos(20 * 3.14159265358979L / 180);
    // Dec falls as y grows. The square term bends the sky a little, by 0.0036 degrees at column
    // 60, so a linear fit leaves residuals. It uses x + shift as well, or a star seen in two
    // images would get two declinations.
    const long double dec = 20 - (y - H / 2) * Scale + 1e-6L * (x + shift) * (x + shift);
    // The leading 1 marks a reference star; the tests pass 0 for objects to be measured.
    w.Foto->AddStar(1, "s" + std::to_string(i), x, y, ra, dec, 0, 0, 0, 1000 + i, 12, 1);
}

// FitOrder is copied from the settings here, so a test must set KindOfFit before calling this. The
// plate constants come first because the positions are computed from them. A failing ASSERT leaves
// only this function, not the test that called it.
void Solve(TFormBildausschnitt& w)
{
    w.Foto->MesureStars = w.MesureStars.get();
    w.Foto->FitOrder = w.SettAstromVar->KindOfFit;
    ASSERT_EQ(w.Foto->CalculateLinearPlateConstants(), 1);
    ASSERT_EQ(w.Foto->CalculatePositions(), 1);
}

// Five reference stars, one object and the centre, solved.
void SolvedPlate(TFormBildausschnitt& w)
{
    // Four stars near the corners and one near the middle spread the fit over the plate. The added
    // 0.3 and 0.6 keep the positions off whole pixels.
    const int xy[][2] = {{5, 6}, {52, 8}, {30, 25}, {9, 44}, {55, 41}};
    for (int i = 0; i < 5; ++i)
        AddSkyStar(w, i, xy[i][0] + 0.3L, xy[i][1] + 0.6L);
    // The object enters with RA and Dec 0, since the solution has to supply them; 2024, 5, 6.5 is
    // its date. The object and the centre are added before Solve so that they get positions too.
    w.Foto->AddStar(0, "obj", 20.5L, 30.25L, 0, 0, 2024, 5, 6.5L, 800, 0, 0);
    w.Foto->AddCenter();
    Solve(w);
}

// Names come in list order, so comparing two results checks the order of the stars as well as
// which ones are there.
std::vector<std::string> Names(const TFormBildausschnitt& w)
{
    std::vector<std::string> n;
    for (const TStarEntry& e : w.Foto->Stars->StarList)
        n.push_back(e.Name);
    return n;
}

// Returns the first entry of that name as a reference into the window's own list, so it must not
// be kept across a change of that list. An unknown name fails the test and yields a static empty
// record, which keeps the reference valid.
const TAStarOutput& Output(const TFormBildausschnitt& w, const std::string& name)
{
    for (const TOutputEntry& e : w.Foto->Stars->OutputList)
        if (e.Name == name)
            return *e.Star;
    ADD_FAILURE() << name;
    static TAStarOutput none;
    return none;
}

// Compares field by field with exact equality, also for the floating-point limits.
// UsePlateConstants is not among the fields, so tests that care about it check it themselves. A
// field added to the record goes unnoticed by these tests until it is compared here.
bool SameRecord(const TSettAstromVar& a, const TSettAstromVar& b)
{
    return a.valid == b.valid && a.MinMagGSC == b.MinMagGSC && a.MaxMagGSC == b.MaxMagGSC &&
           a.MaxPosError == b.MaxPosError && a.MaxPixelValue == b.MaxPixelValue &&
           a.BoxSizeCentroid == b.BoxSizeCentroid && a.KindOfFit == b.KindOfFit &&
           a.MaxNumberRefStars == b.MaxNumberRefStars && a.FirstLineImage == b.FirstLineImage &&
           a.LastLineImage == b.LastLineImage && a.AlgorithmToMesure == b.AlgorithmToMesure &&
           a.MesureMag == b.MesureMag && a.SqAperture == b.SqAperture;
}

// One window saves its settings and stars, and a second window on another image loads them. The
// record, the star names and the tangent point are compared first, then the positions that each
// window computes for itself.
TEST(SettingsCommands, SettingsAndReferenceStarsSavedAndLoadedGiveTheSameSolution)
{
    ft::FrameFixture fx;
    const std::string a = WriteImage("same_a.st7"), b = WriteImage("same_b.st7");
    fx.Open({a});
    TFormBildausschnitt& w1 = *fx.Windows().at(0);
    // KindOfFit 2 differs from the default 1 that the second window is reset to below, so a load
    // that did nothing would be noticed.
    w1.SettAstromVar->KindOfFit = 2;
    w1.SettAstromVar->MinMagGSC = 12.5L;
    w1.SettAstromVar->FirstLineImage = 7;
    SolvedPlate(w1);
    Solve(w1); // a second time from the tangent point the first one found

    const std::string in1 = Dir() + "same.in1", bin = Dir() + "same.bin";
    // Answers are queued before the trigger, because the command asks for the file name while
    // trigger() is still running.
    fx.dialogs.fileAnswers.push_back({in1});
    Item(w1, "Settingstofile1")->trigger();
    EXPECT_EQ(fx.dialogs.calls.back().def, Dir() + "same_a.in1"); // the default name beside the image
    fx.dialogs.fileAnswers.push_back({bin});
    Item(w1, "Referencestarstofile1")->trigger();
    EXPECT_EQ(fx.dialogs.calls.back().def, Dir() + "same_a.bin");
    ASSERT_TRUE(kp::FileExists(in1));
    ASSERT_TRUE(kp::FileExists(bin));

    fx.Open({b});
    TFormBildausschnitt& w2 = *fx.Windows().at(1);
    Item(w2, "SettingstoDefault1")->trigger();
    EXPECT_EQ(w2.SettAstromVar->KindOfFit, 1);
    // Drops the calls recorded while saving, so the count of three and the indices below refer to
    // this one command.
    fx.dialogs.Reset();
    fx.dialogs.fileAnswers.push_back({in1});
    // The order matters: the command asks for the settings file first and the star file second.
    fx.dialogs.fileAnswers.push_back({bin});
    // Answering No leaves the second window unsolved, so the test can run Solve on the loaded data
    // itself.
    fx.dialogs.boxAnswers.push_back(kp::mrNo); // " Calculate Positions - view Positions ? "
    Item(w2, "SettingsandReferencestars1")->trigger();
    // An ASSERT, since the lines below index the calls. If it fails, the first message shown tells
    // why the load stopped.
    ASSERT_EQ(fx.dialogs.calls.size(), 3u) << (fx.dialogs.Messages().empty() ? "" : fx.dialogs.Messages()[0]);
    EXPECT_EQ(fx.dialogs.calls[0].caption, " Load Settings ");
    EXPECT_EQ(fx.dialogs.calls[1].caption, " Load Reference Stars ");
    EXPECT_EQ(fx.dialogs.calls[2].text, " Calculate Positions - view Positions ? ");
    EXPECT_TRUE(SameRecord(*w2.SettAstromVar, *w1.SettAstromVar));
    EXPECT_FALSE(Item(w2, "SameSettingsaslastimage1")->isChecked());
    EXPECT_EQ(w2.LoadSetRefPending, 0);
    EXPECT_EQ(Names(w2), Names(w1));
    EXPECT_NEAR(static_cast<double>(w2.Foto->RA0), static_cast<double>(w1.Foto->RA0), 1e-12); // 15 digits in the file

    // The second window starts from the tangent point stored in the file, much as the first
    // window's second Solve started from one already found. That is what lets the results agree
    // this closely.
    Solve(w2);
    for (const char* name : {"obj", "s0", "s3", "Center"}) {
        EXPECT_NEAR(static_cast<double>(Output(w2, name).RA), static_cast<double>(Output(w1, name).RA), 1e-10) << name;
        EXPECT_NEAR(static_cast<double>(Output(w2, name).Dec), static_cast<double>(Output(w1, name).Dec), 1e-10)
            << name;
    }
    EXPECT_NEAR(static_cast<double>(w2.Foto->MeanError), static_cast<double>(w1.Foto->MeanError), 1e-6);
}

// Starts from a solved plate and offers one bad file after another. Each must give a single
// message that names the file and leave the stars, the tangent point and the settings as they
// were.
TEST(SettingsCommands, DamagedOrMissingFilesChangeNothing)
{
    ft::FrameFixture fx;
    fx.Open({WriteImage("damaged.st7")});
    TFormBildausschnitt& w = *fx.Windows().at(0);
    SolvedPlate(w);
    const std::string good = Dir() + "good.bin";
    fx.dialogs.fileAnswers.push_back({good});
    Item(w, "Referencestarstofile1")->trigger();
    // The bytes of a properly saved file serve as raw material for the shortened one below.
    const std::string bytes = kt::ReadFile(good);
    const std::vector<std::string> names = Names(w);
    const long double ra0 = w.Foto->RA0;
    // A copy, not a reference: it has to keep the old values if a command alters the window's
    // record.
    const TSettAstromVar record = *w.SettAstromVar;

    // The shortened files begin correctly, so their damage shows only after some of the data has
    // been read: cut.bin lacks its last 100 bytes and cut.in1 stops in its third line. The garbage
    // files are wrong from the first byte.
    struct Case {
        const char* name;
        const char* item;
        std::string bytes; // "" the file does not exist
    } cases[] = {
        {"cut.bin", "Referencestarsfromfile1", bytes.substr(0, bytes.size() - 100)},
        {"garbage.bin", "Referencestarsfromfile1", std::string(2000, '\x7f')},
        {"missing.bin", "Referencestarsfromfile1", ""},
        {"garbage.in1", "Settingsfromfile1", "\x01\x02 no settings\r\n"},
        {"cut.in1", "Settingsfromfile1", "valid=123456\r\nMinMagGSC=9.00\r\nMaxMagGSC=1"},
    };
    for (const Case& c : cases) {
        const std::string path = Dir() + c.name;
        // Clears what an earlier run may have left, which also makes sure that missing.bin does
        // not exist. Removing a file that is not there is no error.
        std::filesystem::remove(path);
        if (!c.bytes.empty())
            kt::WriteFile(path, c.bytes);
        fx.dialogs.Reset();
        fx.dialogs.fileAnswers.push_back({path});
        Item(w, c.item)->trigger();
        const std::vector<std::string> messages = fx.dialogs.Messages();
        ASSERT_EQ(messages.size(), 1u) << c.name; // one message, and no question after it
        EXPECT_NE(messages[0].find(c.name), std::string::npos) << c.name << ": " << messages[0];
        EXPECT_EQ(Names(w), names) << c.name;
        EXPECT_EQ(w.Foto->RA0, ra0) << c.name;
        EXPECT_TRUE(SameRecord(*w.SettAstromVar, record)) << c.name;
    }
}

// Opening a pipe for reading normally blocks until a writer appears, so a load that simply opened
// the path could hang. The path must be refused by its type, and both the window's record and the
// form's working copy must stay unchanged.
TEST(SettingsCommands, SettingsFromAPipeOrAFolderAreRefusedAndChangeNothing)
{
    ft::FrameFixture fx;
    fx.Open({WriteImage("pipe.st7")});
    TFormBildausschnitt& w = *fx.Windows().at(0);
    TFormSettAstrom& form = *fx.frame->FormSettAstrom;
    // Not the defaults, which a reader that finds no file falls back to.
    w.SettAstromVar->KindOfFit = 2;
    w.SettAstromVar->MinMagGSC = 7.5;
    // Brings the form's working copy in line with the two values just set, since it is compared
    // with the same record below.
    form.GetVariablesFromSettAstromVar();
    const TSettAstromVar record = *w.SettAstromVar;

    kt::TempDir dir;
    // Declared after dir and therefore destroyed before it, while the folder that holds the pipe
    // still exists.
    kt::ScopedFifo fifo(dir.file("pipe.in1"));
    const std::string folder = dir.file("folder.in1");
    std::filesystem::create_directory(folder);
    for (const std::string& path : {fifo.path(), folder}) {
        fx.dialogs.Reset();
        fx.dialogs.fileAnswers.push_back({path});
        Item(w, "Settingsfromfile1")->trigger();
        EXPECT_EQ(fx.dialogs.Messages(),
                  std::vector<std::string>{" Settings not loaded: " + path + " - it is not a regular file "});
        EXPECT_TRUE(SameRecord(*w.SettAstromVar, record)) << path;
        EXPECT_TRUE(SameRecord(form.Model.Working, record)) << path;
    }
    EXPECT_FALSE(fifo.Fired()); // nothing waited to read the pipe
    EXPECT_TRUE(std::filesystem::is_fifo(fifo.path()));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// The files are made with the model and star classes directly and exist before the image is
// opened, so the window can find them whenever it looks. The first click offers them under their
// default names, and a second click must stay silent.
TEST(SettingsCommands, LoadButtonOffersTheFilesBesideTheImageOnce)
{
    ft::FrameFixture fx;
    const std::string c = WriteImage("button_c.st7");
    {
        TSettAstromModel m;
        m.SetStringListToDefault();
        // The one value changed from the defaults, so KindOfFit 2 in the window proves that this
        // file was read.
        m.List.SetValue("KindOfFit", "2");
        m.SaveStringList(Dir() + "button_c.in1");
        TStars s;
        s.AddStar(1, "only", 0, 0, 150, 20, 3, 4, 0, 0, 0, 100, 11, 1);
        s.RA0 = 150;
        s.Dec0 = 20;
        ASSERT_EQ(s.SaveToFile(Dir() + "button_c.bin"), 1);
    }
    fx.Open({c});
    TFormBildausschnitt& w = *fx.Windows().at(0);
    ASSERT_TRUE(w.ButtonLoadSetRef->isEnabled());
    fx.dialogs.Reset();
    fx.dialogs.fileAnswers.push_back({Dir() + "button_c.in1"});
    fx.dialogs.fileAnswers.push_back({Dir() + "button_c.bin"});
    w.ButtonLoadSetRef->click();
    ASSERT_EQ(fx.dialogs.calls.size(), 3u);
    EXPECT_EQ(fx.dialogs.calls[0].def, Dir() + "button_c.in1");
    EXPECT_EQ(fx.dialogs.calls[1].def, Dir() + "button_c.bin");
    EXPECT_EQ(w.SettAstromVar->KindOfFit, 2);
    EXPECT_EQ(Names(w), std::vector<std::string>{"only"});

    // Empties the record of calls, so that a dialog opened by the second click would show up.
    fx.dialogs.Reset();
    w.ButtonLoadSetRef->click();
    EXPECT_TRUE(fx.dialogs.calls.empty());

    // Without files beside the image it offers nothing, and later nothing either.
    fx.Open({WriteImage("button_d.st7")});
    TFormBildausschnitt& d = *fx.Windows().at(1);
    fx.dialogs.Reset();
    d.ButtonLoadSetRef->click();
    EXPECT_TRUE(fx.dialogs.calls.empty());
    EXPECT_EQ(d.LoadSetRefPending, 0);
}

// Runs each command twice on the same content: answered No it must change nothing, answered Yes it
// must remove just what the table says. The last part checks deletion by error limit, which asks
// for a number instead.
TEST(SettingsCommands, DeleteCommandsEmptyWhatTheyName)
{
    // remaining lists the names left after Yes, and plateCleared tells whether the plate constants
    // go too. ResetFoto1 empties the star list but keeps the constants, while
    // DeletePlateConstants1 does the reverse.
    struct Case {
        const char* item;
        std::vector<std::string> remaining;
        bool plateCleared;
    } cases[] = {
        {"DeleteallReferenceStars1", {"o1"}, false},
        {"ResetFoto1", {}, false},
        {"DeletePlateConstants1", {"r1", "o1"}, true},
        {"DeleteRefstarsallObjectsandplateconstants1", {}, true},
    };
    ft::FrameFixture fx;
    fx.Open({WriteImage("delete.st7")});
    TFormBildausschnitt& w = *fx.Windows().at(0);
    TFormSettAstrom& form = *fx.frame->FormSettAstrom;
    for (const Case& c : cases) {
        // The previous case has deleted stars or constants, so the starting state is built anew on
        // each pass.
        w.Foto->ClearAll();
        AddSkyStar(w, 1, 10, 10);
        w.Foto->Stars->StarList.back().Name = "r1";
        w.Foto->AddStar(0, "o1", 20, 20, 0, 0, 0, 0, 0, 1, 0, 0);
        // Set by hand in place of a solution: the cases only look at whether a command puts the
        // mode back to 0.
        w.OneStar->PlateMode = 1;
        // Opening the settings connects the form to this window's record; only then does ticking
        // the box set UsePlateConstants there, as the ASSERT confirms.
        Item(w, "Settings1")->trigger();
        form.CheckBox1->setChecked(true);
        ASSERT_EQ(w.SettAstromVar->UsePlateConstants, 1);
        fx.frame->FormAstrometrie->SetLines({"old listing"});

        fx.dialogs.boxAnswers.push_back(kp::mrNo);
        Item(w, c.item)->trigger();
        EXPECT_EQ(Names(w), (std::vector<std::string>{"r1", "o1"})) << c.item;
        EXPECT_EQ(w.OneStar->PlateMode, 1) << c.item;

        fx.dialogs.boxAnswers.push_back(kp::mrYes);
        Item(w, c.item)->trigger();
        EXPECT_EQ(Names(w), c.remaining) << c.item;
        EXPECT_EQ(w.OneStar->PlateMode, c.plateCleared ? 0 : 1) << c.item;
        EXPECT_EQ(w.SettAstromVar->UsePlateConstants, c.plateCleared ? 0 : 1) << c.item;
        // The old listing must vanish as soon as a star was deleted. Only DeletePlateConstants1
        // keeps both names, 2 < 2 is false, and so its listing stays.
        EXPECT_EQ(fx.frame->FormAstrometrie->Lines().empty(), c.remaining.size() < 2) << c.item;
    }

    // By error limit: four of five stars lie above 1.5''; cancelling deletes nothing.
    w.Foto->ClearAll();
    for (int i = 0; i < 5; ++i) {
        AddSkyStar(w, i, 10 + i, 10 + i);
        // s0 to s3 get an error of 2 and s4 gets 1, so a limit of 1.5 leaves s4 alone.
        w.Foto->Stars->StarList.back().Star->Error = i < 4 ? 2 : 1;
    }
    fx.dialogs.Reset();
    // The escape character is the answer that stands for cancelling the input box.
    fx.dialogs.inputAnswers.push_back("\x1b");
    Item(w, "Deletereferencestarswitherrors101")->trigger();
    EXPECT_EQ(Names(w).size(), 5u);
    // The blanks around the number check that the input is accepted with them.
    fx.dialogs.inputAnswers.push_back(" 1.5 ");
    Item(w, "Deletereferencestarswitherrors101")->trigger();
    EXPECT_EQ(Names(w), std::vector<std::string>{"s4"});
    // There was no Reset between the two attempts, so a single message also shows that the
    // cancelled one reported nothing.
    ASSERT_EQ(fx.dialogs.Messages().size(), 1u);
    EXPECT_EQ(fx.dialogs.Messages()[0], "4 Reference stars with errors >  1.500000 '' were deleted ");
    EXPECT_EQ(fx.dialogs.calls[0].caption, " Delete reference stars with pos. errors > ''");
    EXPECT_EQ(fx.dialogs.calls[0].def, "1.5");
}

// The form edits the record of the window it is attached to directly, with no confirming step.
// Assigning then copies the values to the other window, and unticking the menu item stops a window
// from taking over the last settings.
TEST(SettingsCommands, ViewSettingsEditsTheWindowsRecordAndAssignSharesIt)
{
    ft::FrameFixture fx;
    fx.Open({WriteImage("view_a.st7"), WriteImage("view_b.st7")});
    TFormBildausschnitt& w1 = *fx.Windows().at(0);
    TFormBildausschnitt& w2 = *fx.Windows().at(1);
    TFormSettAstrom& form = *fx.frame->FormSettAstrom;
    // Entered before Settings1 is triggered, because that command is expected to hand the path on
    // to the window.
    form.Edit10->setText("/opt/guide/");
    Item(w1, "Settings1")->trigger();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Model.Attached, w1.SettAstromVar.get());
    EXPECT_EQ(form.windowTitle(), "Settings Astrometrie, image : " + w1.windowTitle());
    EXPECT_EQ(w1.GuidePath, "/opt/guide/");

    form.Edit1->setText("12.5");
    form.Edit8->setText("3");
    EXPECT_EQ(w1.SettAstromVar->MinMagGSC, 12.5L);
    EXPECT_EQ(w1.SettAstromVar->KindOfFit, 3);
    // The windows hold separate records, so an edit must not reach the second one before it is
    // assigned.
    EXPECT_NE(w2.SettAstromVar->MinMagGSC, 12.5L);

    Item(w1, "AssignSettingstoallimages1")->trigger();
    EXPECT_TRUE(SameRecord(*w2.SettAstromVar, *w1.SettAstromVar));
    Item(w2, "Settings1")->trigger();
    // The form now shows the second window's record, with the magnitude written to two decimals.
    EXPECT_EQ(form.Edit1->text(), "12.50");

    // "Same Settings as last image" unticked: the window keeps its own record.
    Item(w1, "SameSettingsaslastimage1")->trigger();
    EXPECT_FALSE(Item(w1, "SameSettingsaslastimage1")->isChecked());
    // Changed behind the form's back, whose field was last set to 3 and then copied to both
    // windows. Showing 5 proves that the form reads the window's own record again.
    w1.SettAstromVar->KindOfFit = 5;
    Item(w1, "Settings1")->trigger();
    EXPECT_EQ(form.Edit8->text(), "5");
}

// Both images are solved separately and then matched by the command, so the stars they share have
// to be found from computed positions.
TEST(SettingsCommands, ComparePositionsFindsTheStarsTwoOverlappingImagesShare)
{
    ft::FrameFixture fx;
    fx.Open({WriteImage("cmp_a.st7"), WriteImage("cmp_b.st7")});
    TFormBildausschnitt& w1 = *fx.Windows().at(0);
    TFormBildausschnitt& w2 = *fx.Windows().at(1);
    // The second image sees the sky 20 columns further east: stars 3 to 5 lie in both.
    const int x[] = {5, 12, 18, 30, 38, 50, 55, 58};
    const int y[] = {8, 40, 20, 12, 33, 44, 6, 25};
    // The first image gets stars 0 to 5 and the second gets 3 to 7. Less 20, the second image's
    // columns are 10, 18, 30, 35 and 38, all inside its width.
    for (int i = 0; i < 6; ++i)
        AddSkyStar(w1, i, x[i], y[i]);
    for (int i = 3; i < 8; ++i)
        AddSkyStar(w2, i, x[i] - 20, y[i], 20);
    for (TFormBildausschnitt* w : {&w1, &w2}) {
        w->SettAstromVar->KindOfFit = 1;
        w->Foto->AddCenter();
        Solve(*w);
    }
    // Triggered from one window, yet it must enter both in the list that the comparison works on.
    Item(w1, "AddallImagestoImageList1")->trigger();
    ASSERT_EQ(fx.frame->ImageList.size(), 2u);
    fx.dialogs.Reset();
    Item(w1, "ComparePositions1")->trigger();
    const std::vector<std::string> m = fx.dialogs.Messages();
    ASSERT_EQ(m.size(), 1u);
    // rfind with position 0 matches only at the very start, so this tests how the message begins.
    // The wording, spelling included, has to equal what the program writes.
    EXPECT_EQ(m[0].rfind(" Image 1+ Image 0 Standard devations form differences: \n RA ", 0), 0u) << m[0];
    EXPECT_NE(m[0].find(" Stars found in both images: 3"), std::string::npos) << m[0];
}

// Two files differ only in their extension, so the test shows that each command deletes its own
// kind and spares the other.
TEST(SettingsCommands, CacheCommandsDeleteTheirKindOfRegionFile)
{
    ft::FrameFixture fx;
    fx.Open({WriteImage("cache.st7")});
    TFormBildausschnitt& w = *fx.Windows().at(0);
    const std::string gsc = kp::ProgramFile("GSC/0001.gsc"), gsa = kp::ProgramFile("GSC/0001.gsa");
    kp::ForceDirectories(kp::ProgramFile("GSC"));
    kt::WriteFile(gsc, "x");
    kt::WriteFile(gsa, "x");
    // The first trigger gets No and must leave the file; the second gets Yes and must delete it.
    fx.dialogs.boxAnswers = {kp::mrNo, kp::mrYes};
    Item(w, "GSCFilesinthecash1")->trigger();
    EXPECT_TRUE(kp::FileExists(gsc));
    Item(w, "GSCFilesinthecash1")->trigger();
    EXPECT_FALSE(kp::FileExists(gsc));
    EXPECT_TRUE(kp::FileExists(gsa));
    fx.dialogs.boxAnswers = {kp::mrYes};
    Item(w, "GSCACTFilesinthecashgsa1")->trigger();
    EXPECT_FALSE(kp::FileExists(gsa));
    EXPECT_EQ(fx.dialogs.calls.back().text, " Delete all cashed GSC ACT files in the dir \\GSC\\*.gsa  ? ");
}

// The stars are entered away from their true pixels and the command has to bring them back by
// measuring the image before it solves. The second half checks that a full star list stops the
// command before it changes anything.
TEST(SettingsCommands, MeasuringAgainFindsTheStarsAndSolves)
{
    // Gaussian stars (sigma 1.2 pixels) on the header's background of 200.
    const long double star[][2] = {{8.3L, 9.6L}, {50.2L, 8.1L}, {30.5L, 26.4L}, {10.7L, 41.2L}, {52.4L, 40.3L}};
    const std::string path = WriteImage("again.st7", [&](int x, int y) {
        long double v = 200;
        for (const auto& s : star) {
            const long double dx = x - s[0], dy = y - s[1];
            // 1.44 is sigma squared. A peak adds at most 20000 to the background of 200, and the
            // stars lie far apart, so the sum stays well below the 65535 that a pixel can hold.
            v += 20000 * std::exp(-(dx * dx + dy * dy) / (2 * 1.44L));
        }
        return static_cast<uint16_t>(v);
    });
    ft::FrameFixture fx;
    fx.Open({path});
    TFormBildausschnitt& w = *fx.Windows().at(0);
    w.SettAstromVar->KindOfFit = 1;
    for (int i = 0; i < 5; ++i) {
        AddSkyStar(w, i, star[i][0], star[i][1]);
        TAStar& s = *w.Foto->Stars->StarList.back().Star;
        // RA and Dec were computed from the true position before this shift. The pixel position is
        // now wrong by about 1.6 pixels while the sky position is right, so a good fit depends on
        // the new measurement.
        s.XP += 1.4L; // entered a little off the star
        s.YP -= 0.8L;
    }
    // The object sits half a pixel beside star 2, so it is measured on the same image of a star as
    // s2.
    w.Foto->AddStar(0, "obj", star[2][0] + 0.5L, star[2][1], 0, 0, 2024, 5, 6.5L, 800, 0, 0);
    w.Foto->AddCenter();
    fx.dialogs.Reset();
    Item(w, "MesureReferenceStarsagain1")->trigger();
    const std::vector<std::string> m = fx.dialogs.Messages();
    ASSERT_EQ(m.size(), 2u); // the object's report row, then the solution
    EXPECT_EQ(m[1].rfind(" Positions calculated  \n   residuals: ", 0), 0u) << m[1];
    EXPECT_NE(m[1].find(" \n Number of stars: 5"), std::string::npos) << m[1];
    // Must hold before the list is indexed below, where entries 0 to 4 are the stars and entry 5
    // is the object.
    ASSERT_EQ(Names(w), (std::vector<std::string>{"s0", "s1", "s2", "s3", "s4", "obj", "Center"}));
    for (int i = 0; i < 5; ++i) {
        const TAStar& s = *w.Foto->Stars->StarList[static_cast<size_t>(i)].Star;
        EXPECT_NEAR(static_cast<double>(s.XP), static_cast<double>(star[i][0]), 0.05) << i;
        EXPECT_NEAR(static_cast<double>(s.YP), static_cast<double>(star[i][1]), 0.05) << i;
    }
    EXPECT_EQ(w.Foto->Stars->StarList[5].Star->Year, 2024);
    EXPECT_LT(w.Foto->MeanError, 1.0L); // the sky's small curvature against a linear fit

    // Six stars and objects to measure leave no place for "Center" under a
    // limit of six: nothing is measured or solved.
    w.SettAstromVar->MaxNumberRefStars = 6;
    TStars& stars = *w.Foto->Stars;
    // Moves a star away again, so that a measurement made in spite of the limit would show as a
    // changed XP.
    stars.StarList[0].Star->XP += 1.4L;
    const long double x0 = stars.StarList[0].Star->XP;
    // Sizes taken before the command, to show that it adds neither positions nor report rows.
    const size_t outputs = stars.OutputList.size(), rows = fx.frame->ReportList.size();
    fx.dialogs.Reset();
    Item(w, "MesureReferenceStarsagain1")->trigger();
    EXPECT_EQ(fx.dialogs.Messages(), std::vector<std::string>{StarListFullMessage(stars)});
    EXPECT_EQ(Names(w), (std::vector<std::string>{"s0", "s1", "s2", "s3", "s4", "obj", "Center"}));
    EXPECT_EQ(stars.StarList[0].Star->XP, x0);
    EXPECT_EQ(stars.OutputList.size(), outputs);
    EXPECT_EQ(fx.frame->ReportList.size(), rows);
}

// The two list items are not visible in the menu, but triggering them must still fill and show the
// results window.
TEST(SettingsCommands, HiddenListItemsShowTheResultsWindow)
{
    ft::FrameFixture fx;
    fx.Open({WriteImage("hidden.st7")});
    TFormBildausschnitt& w = *fx.Windows().at(0);
    AddSkyStar(w, 1, 10, 10);
    QAction* list = Item(w, "ViewReferenceStars2", true);
    EXPECT_FALSE(list->isVisible());
    list->trigger();
    EXPECT_TRUE(fx.frame->FormAstrometrie->isVisible());
    EXPECT_FALSE(fx.frame->FormAstrometrie->Lines().empty());
    // Hidden again, or the second item would pass merely because the first had opened the window.
    fx.frame->FormAstrometrie->hide();
    Item(w, "ViewReferenceStars1", true)->trigger();
    EXPECT_TRUE(fx.frame->FormAstrometrie->isVisible());
}

} // namespace
