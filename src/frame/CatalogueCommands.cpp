/*
 * Carries out the window's catalogue commands: they measure or take over catalogue stars as
 * reference stars and solve the plate from them. The two bulk commands follow one path: set the
 * measuring flags, build a run over the window's objects, add stars, add the centre, solve, then
 * hand the solution to the report rows, listing and results window. The single-star commands
 * instead read one typed GSC star from the cached region file and use its position directly. All
 * of them work on the window's shared star list and measurer, and ConnectCatalogueCommands must
 * tie the window to its frame before a command runs.
 */
#include "frame/CatalogueCommands.h"

#include "frame/MeasureCommands.h"
#include "frame/MenuItems.h"

#include "astrometry/CatalogueReference.h"
#include "astrometry/Foto.h"
#include "astrometry/OneStar.h"
#include "astrometry/ReportRows.h"
#include "astrometry/ResultListings.h"
#include "astrometry/SettAstromVar.h"
#include "astrometry/Stars.h"
#include "astrometry/forms/FormAstrometrie.h"
#include "astrometry/forms/FormSettAstrom.h"
#include "catalogues/AcessTycho.h"
#include "catalogues/GSCStar.h"
#include "catalogues/GSCStar2.h"
#include "catalogues/IndexGSC.h"
#include "catalogues/RegionFetch.h"
#include "catalogues/SearchGSC_ASC_Files.h"
#include "catalogues/UData.h"
#include "frame/FormBildausschnitt.h"
#include "frame/OstraneForm.h"
#include "measure/MesureStars.h"
#include "platform/Dialogs.h"
#include "platform/HandlerGuard.h"
#include "platform/NumText.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace {

// Reads back the pointer that ConnectCatalogueCommands stored as a window property. The result is
// dereferenced at once, so that call has to come first and the frame has to outlive the window's
// commands.
TOstraneForm& FrameOf(TFormBildausschnitt& w)
{
    return *qobject_cast<TOstraneForm*>(w.property("kestravaFrame").value<QObject*>());
}

// The hourglass for the length of a command; the band, the measurer's flags
// and the shown line come back however the command ends.
class CatalogueCommandScope {
public:
    explicit CatalogueCommandScope(TFormBildausschnitt& w) : w_(w)
    {
        // Kept in the window because measuring loads other bands; the destructor jumps back to
        // this line.
        w.SavedFirstLine = w.Bild->FirstLine;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~CatalogueCommandScope()
    {
        // Qt keeps override cursors on a stack, so each one set needs exactly one restore.
        QApplication::restoreOverrideCursor();
        w_.MesureStars->PreCentre = 0;
        w_.MesureStars->IsReference = 0;
        // A destructor is noexcept by default, and an exception leaving it would end the program,
        // so the jump goes through kp::Guarded.
        kp::Guarded([this] { w_.GotoLine(w_.SavedFirstLine); });
    }
    // A copy would restore the cursor and reset the flags a second time.
    CatalogueCommandScope(const CatalogueCommandScope&) = delete;
    CatalogueCommandScope& operator=(const CatalogueCommandScope&) = delete;

private:
    TFormBildausschnitt& w_;
};

// After the stars of a catalogue run: the entry "Center", or what keeps it out.
bool AddCenterAfterRun(TFoto& foto, const TCatalogueReferenceStars& run, const char* noneFound)
{
    // No star added has two causes, told apart by Refused: above 0 the star list had no room,
    // otherwise the caller's own message fits.
    if (run.Added == 0) {
        kp::ShowMessage(run.Refused > 0 ? StarListFullMessage(*foto.Stars) : std::string(noneFound));
        return false;
    }
    if (foto.AddCenter() != 1) {
        kp::ShowMessage(StarListFullMessage(*foto.Stars));
        return false;
    }
    return true;
}

// Builds a run over the window's own objects. The band callbacks hold a reference to the window,
// so a run must not outlive it. The star counter goes in here, and callers that advance it copy it
// back afterwards.
TCatalogueReferenceStars CatalogueRun(TFormBildausschnitt& w)
{
    TakeStarListLimit(w);
    TCatalogueBand band;
    band.FirstLine = [&w] { return w.Bild->FirstLine; };
    band.Load = [&w](int line) { w.LoadBand(line); };
    band.Prepare = [&w] { w.PrepareMesure(); };
    band.AreaHeight = w.Geometry.Height;
    TCatalogueReferenceStars run(*w.Foto, *w.MesureStars, *w.OneStar, *w.SettAstromVar, w.Bild->FileInfo.GetHeight(),
                                 band);
    run.Tycho = w.Tycho.get();
    w.TychoRecord.resize(TAcessTycho::RecordSize);
    // The pointer is taken after the resize because resizing may move the buffer; later runs ask
    // for the same size, which leaves it in place.
    run.TychoRecord = w.TychoRecord.data();
    run.Values = w.GscStar2.get();
    run.CatalogStarNumber = w.CatalogStarNumber;
    run.ScanDate = ScanEquator(w.Bild->FileInfo);
    return run;
}

// After a solution: report rows, listing and the results window (not brought forward).
void HandOverSolution(TFormBildausschnitt& w, TOstraneForm& frame)
{
    // The file name labels both the report rows and the results window. Those two are optional and
    // skipped when absent, while the string listing is filled each time.
    const std::string file = w.Bild->FileInfo.GetFileName();
    if (w.ReportRows)
        AssignToReportList(*w.Foto, *w.ReportRows, file);
    AssignResultsToStringListResults(*w.Foto);
    if (frame.FormAstrometrie)
        ShowAstrometryResults(*frame.FormAstrometrie, *w.Foto, file, false);
}

// Moves the menu's default mark from adding stars to the steps that follow a solution, so it is
// called only once a plate has been solved.
void GuideToCalculatePositions(TFormBildausschnitt& w)
{
    SetDefaultMark(w, "AddallGSCStarsasReferenceStars1", false);
    SetDefaultMark(w, "CalculatePositions1", true);
    SetDefaultMark(w, "AddObjecttomesure1", true);
}

const char* const InputError = " Input Error , no GSC number ";

// The typed star, read from the cached region after the fetch; false after the message.
bool ReadTypedStar(TFormBildausschnitt& w, const std::string& text, bool unpackWithoutCd, const char* signature,
                   GSCStar& star)
{
    // The text is parsed before anything is fetched, so a mistyped number costs no catalogue
    // access.
    int region = 0, number = 0;
    if (!ParseGSCNumber(text, region, number)) {
        kp::ShowMessage(InputError);
        return false;
    }
    TOstraneForm& frame = FrameOf(w);
    std::vector<std::string> guide;
    // Without the settings form the guide list stays empty and SearchGSC keeps the folders it
    // already had.
    if (frame.FormSettAstrom) {
        guide = frame.FormSettAstrom->GuideDrives();
        w.SearchGSC->SearchList = CatalogueFolders(frame.FormSettAstrom->GscFolders());
    }
    FetchRegionFile(region, unpackWithoutCd, guide, *w.SearchGSC, signature);
    star.UseAct = 0;
    // The star is read from the cache folder, so the fetch has to come before; -1 here is the one
    // failure reported to the user after the parse.
    if (star.ReadStar(ChangeToGSCCacheDir(), region, number) == -1) {
        kp::ShowMessage("Error acessing GSC ");
        return false;
    }
    return true;
}

// A pixel position as an int for the window's operations; positions far
// outside any image are held at a bound so the conversion stays defined.
int PixelInt(long double v)
{
    // The bound of 1e9 fits a 32-bit int, whose largest value is about 2.1e9.
    return static_cast<int>(std::trunc(std::clamp(v, -1e9L, 1e9L)));
}

} // namespace

int TFormBildausschnitt::MesureGSCStar(int Nr)
{
    TCatalogueReferenceStars run = CatalogueRun(*this);
    const int r = run.MesureGSCStar(*GscStar2, Nr);
    // Without this copy the next run would start again from the old number.
    CatalogStarNumber = run.CatalogStarNumber;
    return r;
}

int TFormBildausschnitt::MesureUSNOStar(int i)
{
    // The index is checked before a run is built, so a bad one returns 0 and touches nothing.
    if (i < 0 || i >= UData->GetCount())
        return 0;
    TCatalogueReferenceStars run = CatalogueRun(*this);
    return run.MesureUSNOStar(UData->Stars[static_cast<size_t>(i)]);
}

void TFormBildausschnitt::MesureCatalogStar(const std::string& name, long double r, long double x)
{
    TCatalogueReferenceStars run = CatalogueRun(*this);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test:
    // "GSC 1032 481" passes, a name with GSC further in does not.
    run.MesureCatalogStar(name, r, x, name.rfind("GSC ", 0) == 0);
}

void TFormBildausschnitt::AddallGSCStarsasReferenceStars1Click()
{
    TOstraneForm& frame = FrameOf(*this);
    // Created before the flags are set, so the cursor, flags and shown line are put back on each
    // way out, exceptions included.
    CatalogueCommandScope scope(*this);
    std::vector<std::string> guide;
    if (frame.FormSettAstrom) {
        SearchGSC->SearchList = CatalogueFolders(frame.FormSettAstrom->GscFolders());
        guide = frame.FormSettAstrom->GuideDrives();
    }
    MesureStars->Clear();
    MesureStars->PreCentre = 1;
    MesureStars->IsReference = 1;
    PrepareMesure();

    TCatalogueReferenceStars run = CatalogueRun(*this);
    std::string errors;
    // Returns how many files were found, not stars: 0 leads to the drive message, while files
    // without usable stars are handled by AddCenterAfterRun. Problems with single files collect in
    // errors.
    const int found = run.AddAllGSCStars(*IndexGSC, *GscStar2, *SearchGSC, *Tycho, guide, errors);
    CatalogStarNumber = run.CatalogStarNumber;
    bool solved = false;
    if (found == 0) {
        kp::ShowMessage("  No GSC files found, no positions can be calculated           check CD-ROM dirve or check "
                        "Astrometrie, Settings, GSC/Guide dirves ");
    } else if (AddCenterAfterRun(*Foto, run, " No GSC star found in the image, no positions can be calculated ")) {
        solved = SolveCataloguePlate(*Foto, *MesureStars, *SettAstromVar) == 1;
        if (solved) {
            HandOverSolution(*this, frame);
            kp::ShowMessage(" Positions calculated  \n   residuals: " + ListingFixed(Foto->Residuals, 8, 8) +
                            " \n Number of stars: " + kp::IntToStr(Foto->NumberOfRefStars));
            if (Foto->MeanError > 3.0)
                kp::ShowMessage(" Errors in the positions are >3.0 , check everything again ");
        }
    }
    // Shown whether or not the plate was solved, since some files can fail while others still
    // supply enough stars.
    if (!errors.empty())
        kp::ShowMessage(" Some errors opening GSC files  :" + errors);
    if (solved)
        GuideToCalculatePositions(*this);
}

void TFormBildausschnitt::AddUSNOStarsasReferenceStars1Click()
{
    TOstraneForm& frame = FrameOf(*this);
    CatalogueCommandScope scope(*this);
    PrepareMesure();
    MesureStars->Clear();
    MesureStars->PreCentre = 1;
    MesureStars->IsReference = 1;

    // The settings form's working values take precedence over the window's own, but here they
    // supply only the magnitude limits; the solution below uses the window's settings.
    const TSettAstromVar& s = frame.FormSettAstrom ? frame.FormSettAstrom->Model.Working : *SettAstromVar;
    // Dividing by 15 turns right ascension from degrees into hours: 278.4 degrees become 18.56
    // hours. Declination stays in degrees.
    UData->SetFilter(true, static_cast<double>(OneStar->RaAtOrigin / 15),
                     static_cast<double>(OneStar->RaAtFarCorner / 15), static_cast<double>(OneStar->DecAtOrigin),
                     static_cast<double>(OneStar->DecAtFarCorner), 1, static_cast<double>(s.MinMagGSC),
                     static_cast<double>(s.MaxMagGSC));
    UData->Drives =
        frame.FormSettAstrom ? CatalogueFolders(frame.FormSettAstrom->UsnoDrives()) : std::vector<std::string>{};
    UData->ReadStars();

    // One run serves the whole loop, so its Added and Refused counts cover all stars when
    // AddCenterAfterRun reads them. Calling the window's own MesureUSNOStar would start a new run
    // per star.
    TCatalogueReferenceStars run = CatalogueRun(*this);
    for (int i = 0; i < UData->GetCount(); ++i)
        run.MesureUSNOStar(UData->Stars[static_cast<size_t>(i)]);
    if (!AddCenterAfterRun(*Foto, run, " No USNO star found in the image, no positions can be calculated "))
        return;
    if (SolveCataloguePlate(*Foto, *MesureStars, *SettAstromVar) != 1)
        return;
    HandOverSolution(*this, frame);
    kp::ShowMessage(" Positions calculated \n Residuals: " + ListingFixed(Foto->MeanError, 8, 8) +
                    " \n Number of stars: " + kp::IntToStr(Foto->NumberOfRefStars));
    GuideToCalculatePositions(*this);
}

void TFormBildausschnitt::AddallGSCStars1Click()
{
    AddReferenceStarGSCNr1Click();
}

void TFormBildausschnitt::AddReferenceStarGSCNr1Click()
{
    // Nothing can be added, so there is no reference star to take the header from.
    if (StarListFull(*this))
        return;
    kp::Guarded([this] { MessureAndAddObject(1); });
    SetRaDecFromRefStar();
    // The mark moves on to adding all stars, which in turn passes it to calculating positions once
    // a plate is solved.
    SetDefaultMark(*this, "AddReferenceStarGSCNr1", false);
    SetDefaultMark(*this, "AddallGSCStarsasReferenceStars1", true);
}

void TFormBildausschnitt::AddGSCReferenceStarAt(long double X, long double Y, long double I)
{
    std::string text = "1000 100";
    if (!kp::dialogs().InputQuery("Add GSC star",
                                  "X " + kp::IntToStr(PixelInt(X)) + " Y " + kp::IntToStr(PixelInt(Y)) + " GSC number",
                                  text)) {
        kp::ShowMessage("Stopped ");
        return;
    }
    GSCStar star;
    if (!ReadTypedStar(*this, text, false, "MessureAndAddObjectFromGSC(int Ref,int SetXY)", star))
        return;
    const TFileInfo& fi = Bild->FileInfo;
    // The typed star ties this pixel to a known sky position. That has to happen first, because
    // the centre's sky position below is worked out from OneStar and then becomes the plate
    // centre.
    OneStar->SetRefStar(X, Y, star.Ra, star.Dec);
    long double ra = 0, dec = 0;
    CataloguePixelToSky(*OneStar, ScanEquator(fi), fi.GetWidth() / 2, fi.GetHeight() / 2, ra, dec);
    Foto->SetPlateParameters(fi.GetXPixelSize(), fi.GetYPixelSize(), 0, 1, ra, dec, fi.GetWidth(), fi.GetHeight());
    Foto->AddStar(1, text, X, Y, star.Ra, star.Dec, 0, 0, 0, I, star.Mag, star.Band);
}

void TFormBildausschnitt::FindGSCStar1Click()
{
    const std::string text = kp::dialogs().InputBox(" GSC number", "Input GSC number ???? ????", "1000 100");
    GSCStar star;
    if (!ReadTypedStar(*this, text, true, "FindGSCStar1Click(TObject *Sender)", star))
        return;
    long double X = 0, Y = 0;
    // Turning a sky position into a pixel needs a reference star already set in OneStar; without a
    // usable one the command stops with the message.
    if (CatalogueSkyToPixel(*OneStar, ScanEquator(Bild->FileInfo), star.Ra, star.Dec, X, Y) != 1) {
        kp::ShowMessage(" Error: It must be chosen >=1 GSC Star ");
        return;
    }
    kp::ShowMessage(" Star GSC " + text + " \n At Pixel X: " + ListingFixed(X, 8, 3) + " Y: " + ListingFixed(Y, 8, 3));
    GotoLine(Y - 255 < 0 ? 0 : PixelInt(Y - 255));
    DrawMark(PixelInt(X), PixelInt(Y));
}

void TFormBildausschnitt::Test1Click()
{
    long double X = 0, Y = 0;
    // The click is refined to a centroid before the prompt, which shows the measured position so
    // the user can identify the star.
    if (CentroidPasses(ShownBand(*this), ClickX, ClickY, {9, 7}, X, Y) != 1) {
        kp::ShowMessage(" No centroid: the box reaches past the image band or holds only background ");
        return;
    }
    const std::string text =
        kp::dialogs().InputBox("X " + kp::IntToStr(PixelInt(X)) + " Y " + kp::IntToStr(PixelInt(Y)) + " GSC number",
                               "Input GSC number ???? ????", "1000 100");
    GSCStar star;
    if (!ReadTypedStar(*this, text, true, "Test1Click(TObject *Sender)", star))
        return;
    const TFileInfo& fi = Bild->FileInfo;
    TakeStarListLimit(*this);
    // The fixed centre of 278.4 and 12.5 degrees lies among the five stars below, which span about
    // 278.12 to 278.77 and 12.28 to 12.69. The command therefore suits images of that field only.
    Foto->SetPlateParameters(fi.GetXPixelSize(), fi.GetYPixelSize(), 0, 1, 278.4L, 12.5L, fi.GetWidth(),
                             fi.GetHeight());
    Foto->AddStar(1, text, X, Y, star.Ra, star.Dec, 0, 0, 0, 0, 0, 0);
    static const struct {
        const char* name;
        long double x, y, ra, dec;
    } field[] = {{"GSC 1032 1359", 740.51154L, 602.70761L, 278.11719L, 12.28031L},
                 {"GSC 1032 481", 137.22584L, 759.10868L, 278.22859L, 12.69374L},
                 {"GSC 1032 701", 208.90646L, 1087.231139L, 278.45968L, 12.64464L},
                 {"GSC 1032 644", 414.67539L, 1173.19736L, 278.51992L, 12.50397L},
                 {"GSC 1032 693", 207.47759L, 1533.21904L, 278.77363L, 12.64575L}};
    for (const auto& f : field)
        Foto->AddStar(1, f.name, f.x, f.y, f.ra, f.dec, 0, 0, 0, 0, 0, 0);
}

void ConnectCatalogueCommands(TFormBildausschnitt& w, TOstraneForm& frame)
{
    // Stored as a plain QObject pointer because FrameOf asks for exactly that type and then casts
    // back. The property does not own the frame.
    w.setProperty("kestravaFrame", QVariant::fromValue<QObject*>(&frame));
    WireWindowCommands(w,
                       {{"AddallGSCStarsasReferenceStars1", &TFormBildausschnitt::AddallGSCStarsasReferenceStars1Click},
                        {"AddUSNOStarsasReferenceStars1", &TFormBildausschnitt::AddUSNOStarsasReferenceStars1Click},
                        {"AddReferenceStarGSCNr1", &TFormBildausschnitt::AddReferenceStarGSCNr1Click},
                        {"FindGSCStar1", &TFormBildausschnitt::FindGSCStar1Click},
                        {"Test1", &TFormBildausschnitt::Test1Click}});
}
