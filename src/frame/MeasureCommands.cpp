// The image window's measuring at the cursor, identifying and deleting stars,
// image centre and mid-exposure time, and the plate solution command.
#include "frame/MeasureCommands.h"

#include "frame/MenuItems.h"

#include "astrometry/Foto.h"
#include "astrometry/HandMeasure.h"
#include "astrometry/OneStar.h"
#include "astrometry/ReportRows.h"
#include "astrometry/SettAstromVar.h"
#include "astrometry/forms/FormAstrometrie.h"
#include "astrometry/forms/FormSettAstrom.h"
#include "frame/FormBildausschnitt.h"
#include "frame/ImageView.h"
#include "frame/OKBottomDlg.h"
#include "frame/OstraneForm.h"
#include "measure/MesureStars.h"
#include "platform/Dialogs.h"
#include "platform/HandlerGuard.h"
#include "platform/NumText.h"
#include "platform/qt/Latin1.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>

#include <cmath>

namespace {

const char* const kOutside = " The click lies outside the image ";
const char* const kStopped = "Stopped ";

// Finds a menu item of the window by object name; null when there is none, so callers must check.
QAction* ItemOf(TFormBildausschnitt& w, const char* name)
{
    return w.findChild<QAction*>(QString::fromLatin1(name));
}

bool AskConfirm(const std::string& text)
{
    return kp::AskYesNo(text, "Confirm");
}

// The measurer flag that every command of this group leaves at 0.
struct PreCentreOff {
    TMesureStars& m;
    // A destructor, so that the flag is reset on every way out of a command, early returns
    // included.
    ~PreCentreOff() { m.PreCentre = 0; }
};

// The hourglass over the picture while a command runs.
struct BusyCursor {
    QWidget* w;
    // Sets the cursor for the lifetime of the object; the destructor takes it back at whichever
    // return the command leaves.
    explicit BusyCursor(QWidget* widget) : w(widget) { w->setCursor(Qt::WaitCursor); }
    ~BusyCursor() { w->unsetCursor(); }
};

} // namespace

void ConnectMeasureCommands(TFormBildausschnitt& w, TOstraneForm& frame)
{
    (void)frame;
    WireWindowCommands(w, {
                              {"Background2", &TFormBildausschnitt::Background2Click},
                              {"Centroid1", &TFormBildausschnitt::Centroid1Click},
                              {"Centroid2", &TFormBildausschnitt::Centroid2Click},
                              {"Time1", &TFormBildausschnitt::Time1Click},
                              {"DeleteObject1", &TFormBildausschnitt::DeleteObject1Click},
                              {"IdentifyRefStar1", &TFormBildausschnitt::IdentifyRefStar1Click},
                              {"AddReferenceStar1", &TFormBildausschnitt::AddReferenceStar1Click},
                              {"AddObjecttomesureinputxy1", &TFormBildausschnitt::AddObjecttomesureinputxy1Click},
                              {"AddObjecttomesure1", &TFormBildausschnitt::AddObjecttomesure1Click},
                              {"Center1", &TFormBildausschnitt::Center1Click},
                              {"CalculatePositions1", &TFormBildausschnitt::CalculatePositions1Click},
                              {"corrathmosph1", &TFormBildausschnitt::corrathmosph1Click},
                          });
}

// Copies the limit from the settings right before it is needed, so a changed setting counts from
// the next command on.
void TakeStarListLimit(TFormBildausschnitt& w)
{
    w.Foto->Stars->MaxNumberRefStars = w.SettAstromVar->MaxNumberRefStars;
}

// More than a query: it refreshes the limit first and, when the list is full, tells the user. On
// true the caller just returns.
bool StarListFull(TFormBildausschnitt& w)
{
    TakeStarListLimit(w);
    if (!w.Foto->Stars->Full())
        return false;
    kp::ShowMessage(StarListFullMessage(*w.Foto->Stars));
    return true;
}

// A view of the loaded band, not a copy: Pixels points into the picture's own buffer and
// Background is the value of this moment. Commands therefore build a new one each time instead of
// keeping it.
TShownBand ShownBand(const TFormBildausschnitt& w)
{
    TShownBand b;
    b.Pixels = w.Bild->Pixels.data();
    b.Width = w.ImageWidth();
    b.Rows = w.Geometry.Height;
    b.FirstLine = w.Bild->FirstLine;
    // The smaller of the stated and the held count, so that a reader never runs past the buffer:
    // 1000 stated with 800 held gives 800.
    b.LoadedPixels = std::min<int64_t>(w.Bild->BandPixels, static_cast<int64_t>(w.Bild->Pixels.size()));
    b.Background = w.Bild->Background;
    return b;
}

namespace {

// The measurement at the click; false (after the message) when the click is off the image.
bool MeasureAtClick(TFormBildausschnitt& w, long double& X, long double& Y, long double& I, int& ok)
{
    if (!ClickOnImage(ShownBand(w), w.ClickX, w.ClickY)) {
        kp::ShowMessage(kOutside);
        return false;
    }
    X = w.ClickX;
    // ClickY counts from the top of the band, Y from the top of the image: with FirstLine 2000 and
    // ClickY 30, Y starts at 2030.
    Y = static_cast<long double>(w.Bild->FirstLine) + w.ClickY;
    I = 0;
    // A failed measurement still returns true, as the click was on the image; callers must look at
    // ok and decide for themselves.
    ok = w.MesureStars->Mesure(w.ClickX, w.ClickY, X, Y, I);
    return true;
}

} // namespace

// Loads the measurer with the current settings and band. Commands call it first and set their own
// flags afterwards.
void TFormBildausschnitt::PrepareMesure()
{
    PrepareMeasurer(*MesureStars, *SettAstromVar, ShownBand(*this));
}

// Works out the centroid from the band directly with CentroidThreePasses and only shows it; no
// star is added.
void TFormBildausschnitt::Centroid1Click()
{
    PrepareMesure();
    MesureStars->PreCentre = 0;
    MesureStars->IsReference = 0;
    const TShownBand band = ShownBand(*this);
    if (!ClickOnImage(band, ClickX, ClickY)) {
        kp::ShowMessage(kOutside);
        return;
    }
    long double X = 0, Y = 0;
    if (!CentroidThreePasses(band, ClickX, ClickY, X, Y)) {
        kp::ShowMessage(" No centroid: the box reaches past the image band or holds only background ");
        return;
    }
    kp::ShowMessage("  X " + kp::FixedStr(X, 9, 4) + " Y " + kp::FixedStr(Y, 9, 4));
}

// Makes a full measurement at the click and shows position and, once there is a zero point,
// magnitude. Nothing is stored.
void TFormBildausschnitt::Centroid2Click()
{
    PrepareMesure();
    struct Restore {
        TFormBildausschnitt& w;
        // Prepares the measurer anew on every exit, because the saturation and batch settings
        // below are meant for this one measurement.
        ~Restore() { w.PrepareMesure(); }
    } restore{*this};
    MesureStars->PreCentre = 0;
    MesureStars->IsReference = 0;
    MesureStars->Saturation = 1000000;
    MesureStars->CountBatch = 0;
    long double X = 0, Y = 0, I = 0;
    int ok = 0;
    if (!MeasureAtClick(*this, X, Y, I, ok))
        return;
    std::string tail;
    if (MesureStars->ZeroPointValid)
        tail = " mag " + kp::FixedStr(MesureStars->CalculateMagOfObject(I), 5, 4);
    // The numbers are shown even after a failed measurement, with this warning behind them.
    if (!ok)
        tail += "   No Star? mesuring error ! ";
    kp::ShowMessage("  x " + kp::FloatToStr(X) + " y " + kp::FloatToStr(Y) + tail);
}

// Measures the background around the click, lets the user decide in a modal dialog what to do with
// it, and then applies the choices one by one.
void TFormBildausschnitt::Background2Click()
{
    LoadSetRefPending = 0;
    PrepareMesure();
    if (!ClickOnImage(ShownBand(*this), ClickX, ClickY)) {
        kp::ShowMessage(kOutside);
        return;
    }
    long double mean = 0, sigma = 0, mag = 0;
    MesureStars->MesureBackground(ClickX, ClickY, mean, sigma, mag);
    TOKBottomDlg* dlg = frame_->OKBottomDlg;
    if (!dlg)
        return;
    dlg->SetBackground(static_cast<double>(mean), static_cast<double>(sigma));
    dlg->exec();
    // Every later ShownBand takes its background from here, so the value reaches all following
    // measurements.
    if (dlg->UseForAstrometry)
        Bild->Background = mean;
    // -1 is the dialog's sign for leaving this display field as it is; the range below follows the
    // same rule.
    if (dlg->BackgroundForDisplay != -1)
        Edit3->setText(QString::number(dlg->BackgroundForDisplay));
    if (dlg->RangeForDisplay != -1)
        Edit4->setText(QString::number(dlg->RangeForDisplay));
    // Comes after both fields are filled, so that they already hold the new values.
    if (dlg->UpdateDisplay)
        BitBtn1Click();
    // The item shows the background now in force, whether or not the measured one was taken over.
    if (QAction* a = ItemOf(*this, "Background2"))
        a->setText(kp::ToQ("BackGround  " + kp::FloatToStr(Bild->Background)));
    SetDefaultMark(*this, "Background2", false);
    SetDefaultMark(*this, "AddReferenceStarGSCNr1", true);
}

void TFormBildausschnitt::InputXY(long double& X, long double& Y)
{
    // Twelve digits keep the line of a long drift scan to a ten-thousandth.
    X = kp::StrToFloat(kp::dialogs().InputBox(" X-Pos ", "Input the X position of the object", kp::FixedStr(X, 12, 4)));
    Y = kp::StrToFloat(kp::dialogs().InputBox(" Y-Pos ", "Input the Y position of the object", kp::FixedStr(Y, 12, 4)));
}

// The common path for adding at the click. A nonzero Ref makes the star a reference, which
// MessureAndAddGSCRefStar finishes; otherwise it becomes a named object. A nonzero SetXY lets the
// user correct the position by hand. The full list is checked first, so nobody fills in dialogs
// for nothing.
void TFormBildausschnitt::MessureAndAddObjectFromGSC(int Ref, int SetXY)
{
    if (StarListFull(*this))
        return;
    PrepareMesure();
    // Declared before the flag is raised, so that each return below lowers it again.
    PreCentreOff off{*MesureStars};
    MesureStars->PreCentre = 1;
    MesureStars->IsReference = 1;
    MesureStars->CountBatch = 1;
    long double X = 0, Y = 0, I = 0;
    int ok = 0;
    if (!MeasureAtClick(*this, X, Y, I, ok))
        return;
    // With SetXY a failed measurement is no obstacle, because the user is about to enter the
    // position.
    if (!ok && SetXY == 0) {
        kp::ShowMessage(" Mesuring the position of the star failed, check Astrometry-Settings ");
        return;
    }
    if (SetXY != 0)
        InputXY(X, Y);
    if (Ref != 0) {
        MessureAndAddGSCRefStar(X, Y, I);
        return;
    }
    std::string name = "object";
    if (!kp::dialogs().InputQuery("Name", "Input the name of the object", name)) {
        kp::ShowMessage(kStopped);
        return;
    }
    int year = 0, month = 0;
    long double day = 0;
    // Uses Y after any typed correction: the time belongs to the image line where the object
    // finally lies.
    Bild->FileInfo.GetMidExposureDateOfLine(year, month, day, Y);
    // An object goes in as kind 0 with zeros for RA and Dec, which a plate solution has yet to
    // supply. Any result but 1 ends the command.
    if (Foto->AddStar(0, name, X, Y, 0, 0, year, month, day, I, 0, 0) != 1) {
        kp::ShowMessage(StarListFullMessage(*Foto->Stars));
        return;
    }
    if (AskConfirm(" To add to report list:  Calculate Positions - view Positions ? "))
        CalculatePositions1Click();
}

void TFormBildausschnitt::MessureAndAddObject(int Ref)
{
    MessureAndAddObjectFromGSC(Ref, 0);
}

void TFormBildausschnitt::AddObjecttomesure1Click()
{
    MessureAndAddObject(0);
}

// The measurement at the click still runs: it supplies the brightness and the position offered in
// the input boxes.
void TFormBildausschnitt::AddObjecttomesureinputxy1Click()
{
    MessureAndAddObjectFromGSC(0, 1);
}

// Adds a reference star whose coordinates the user types in. Declination, right ascension and name
// are asked in turn, and a cancel or a value out of range at any of them returns before the star
// model, the plate or the list is changed.
void TFormBildausschnitt::AddRefStarRaDec(int kind)
{
    if (StarListFull(*this))
        return;
    PrepareMesure();
    // Fixed flags: a typed star is a reference, measured without pre-centring.
    MesureStars->PreCentre = 0;
    MesureStars->IsReference = 1;
    MesureStars->CountBatch = 0;
    long double X = 0, Y = 0, I = 0;
    int ok = 0;
    if (!MeasureAtClick(*this, X, Y, I, ok))
        return;
    // Unlike for objects measured at the click, a failure here does not end the command; the
    // position is typed instead.
    if (!ok) {
        kp::ShowMessage(" Can not mesure Object , fill in values for x and y ");
        InputXY(X, Y);
    }
    // The preset lies outside the ranges of both Dec and RA, so confirming it unchanged adds
    // nothing.
    std::string text = "1000";
    if (!kp::dialogs().InputQuery("  X " + kp::FloatToStr(X) + " DEC ", " Input DEC in deg like  159.3 ", text)) {
        kp::ShowMessage("Stopped");
        return;
    }
    long double dec = 0;
    if (!TypedDec(text, dec)) {
        kp::ShowMessage(" DEC must lie between -90 and 90 degrees, nothing was added ");
        return;
    }
    text = "1000";
    if (!kp::dialogs().InputQuery("  Y " + kp::FloatToStr(Y) + " RA ", " Input RA in deg like  69.3 ", text)) {
        kp::ShowMessage("Stopped");
        return;
    }
    long double ra = 0;
    if (!TypedRA(text, ra)) {
        kp::ShowMessage(" RA must lie from 0 up to below 360 degrees, nothing was added ");
        return;
    }
    std::string name = "Name";
    if (!kp::dialogs().InputQuery("Name", " Input Name/number of the Star ", name)) {
        kp::ShowMessage("Stopped");
        return;
    }
    const TFileInfo& info = Bild->FileInfo;
    // Must come before the conversion below, which reads the model to get from this star to the
    // coordinates of the image centre.
    OneStar->SetRefStar(X, Y, ra, dec);
    // Start from the star's own coordinates, which remain the plate centre if the conversion
    // leaves them unchanged.
    long double raC = ra, decC = dec;
    CataloguePixelToSky(*OneStar, ScanEquator(info), info.GetWidth() / 2, info.GetHeight() / 2, raC, decC);
    // The plate keeps its axes: stars entered before keep offsets on the same axes.
    Foto->SetPlateParameters(info.GetXPixelSize(), info.GetYPixelSize(), 0, Foto->DriftScan, raC, decC, info.GetWidth(),
                             info.GetHeight());
    // Raised only after the last dialog, so a star given up halfway is not counted.
    MesureStars->BatchCount += 1;
    Foto->AddStar(kind, name, X, Y, ra, dec, 0, 0, 0, 0, 0, 0);
}

void TFormBildausschnitt::AddReferenceStar1Click()
{
    AddRefStarRaDec(1);
}

// Offers to write the image centre, worked out from the one-star model, into the file info. The
// counter goes up only after the values are written, so the offer returns after a No or a failed
// conversion but not after a success.
void TFormBildausschnitt::SetRaDecFromRefStar()
{
    if (RaDecFromRefStarCount != 0 || OneStar->RefValid == 0)
        return;
    if (!AskConfirm(" Set RA, DEC in file info to new values, calculated from 1 ref star ?"))
        return;
    TFileInfo& info = Bild->FileInfo;
    long double ra = 0, dec = 0;
    if (CataloguePixelToSky(*OneStar, ScanEquator(info), info.GetWidth() / 2, info.GetHeight() / 2, ra, dec) != 1)
        return;
    info.SetRightAscension(static_cast<double>(ra));
    info.SetDeclination(static_cast<double>(dec));
    RaDecFromRefStarCount += 1;
}

// Reports each star of the output list near the click, one box after another, not just the
// closest.
void TFormBildausschnitt::IdentifyRefStar1Click()
{
    // Star positions count lines from the top of the image, so the click is shifted by the band's
    // first line before comparing.
    const int line = Bild->FirstLine + ClickY;
    bool found = false;
    for (const TOutputEntry& o : Foto->Stars->OutputList)
        if (NearClick(o.Star->XP, o.Star->YP, ClickX, line)) {
            found = true;
            kp::ShowMessage(StarReport(o.Name, *o.Star, false));
        }
    if (!found)
        kp::ShowMessage(" Not found. It can be only searched for added reference stars. ");
}

// Asks about each entry near the click in turn. Only Yes deletes; No and Cancel both keep the
// entry and go on to the next match.
void TFormBildausschnitt::DeleteObject1Click()
{
    const int line = Bild->FirstLine + ClickY;
    auto& list = Foto->Stars->StarList;
    bool found = false;
    for (size_t i = 0; i < list.size();) {
        if (NearClick(list[i].Star->XP, list[i].Star->YP, ClickX, line)) {
            found = true;
            const int answer =
                kp::dialogs().MessageBox(" Delete Object ? \n\n" + StarReport(list[i].Name, *list[i].Star, true),
                                         "Warning", kp::TButtons::YesNoCancel, kp::TIcon::Warning);
            if (answer == kp::mrYes) {
                // The next entry moves into this index, so i must stay: after removing B from A,
                // B, C, index 1 holds C, which ++i would skip.
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
        }
        ++i;
    }
    if (!found)
        kp::ShowMessage(" Not found. It can be only searched for added reference stars or added objects. ");
}

long double TFormBildausschnitt::SecondsFromRA(long double line, long double column)
{
    // The leading :: picks the free function; without it the name would find this member, which
    // takes no model argument.
    return ::SecondsFromRA(*OneStar, line, column);
}

void TFormBildausschnitt::Time1Click()
{
    // The report takes the line first and the column second, the reverse of the usual X, Y order.
    kp::ShowMessage(MidExposureReport(Bild->FileInfo, *OneStar, Bild->FirstLine + ClickY, ClickX));
}

void TFormBildausschnitt::Center1Click()
{
    const TFileInfo& info = Bild->FileInfo;
    // The factor 0.5L keeps the half pixel of odd sizes, 1001 giving 500.5; the casts below cut it
    // off for drawing.
    const long double cx = info.GetWidth() * 0.5L, cy = info.GetHeight() * 0.5L;
    GotoLine(cy - 255 < 0 ? 0 : static_cast<int>(std::trunc(cy - 255)));
    DrawMark(static_cast<int>(cx), static_cast<int>(cy));
    DrawCross(static_cast<int>(cx), static_cast<int>(cy), 80, 0xFF0000);
    kp::ShowMessage(CentreReport(info, *Foto->Stars, *OneStar));
}

void TFormBildausschnitt::corrathmosph1Click()
{
    // Lends the model to Foto; the window's smart pointer keeps the ownership.
    Foto->OneStar = OneStar.get();
    Foto->ImageLines = std::max(ImageHeight(), 0);
    const int ccd = Bild->FileInfo.GetCCDHeight();
    // A stored height of 10 or less is not used and 499 takes its place: 10 becomes 499, 11 stays
    // 11.
    Foto->CCDLines = ccd > 10 ? ccd : 499;
    Foto->CorrectAtmosphere();
}

// Runs the plate solution and passes its results on: first to the report list, the file info and
// the result window, then to the one-star model. A full star list ends it before any of this; a
// failed plate still reaches the report list and the result window.
void TFormBildausschnitt::CalculatePositions1Click()
{
    LoadSetRefPending = 0;
    BusyCursor busy(Image1);
    TFileInfo& info = Bild->FileInfo;
    TakeStarListLimit(*this); // for "Center"
    const TPlateRun run = RunPlateSolution(*Foto, *SettAstromVar, info, *MesureStars);
    if (run == TPlateRun::ListFull)
        return;
    const bool solved = run == TPlateRun::Solved;
    if (ReportRows)
        AssignToReportList(*Foto, *ReportRows, info.GetFileName());
    // CentreForHeader is told whether the plate was solved and decides if the centre is written to
    // the file info.
    if (CentreForHeader(*Foto, solved)) {
        // An empty Declination is taken as a sign that the items are absent, so they are added
        // before the two setters run.
        if (info.GetItem("Declination").empty())
            info.AddNewItems();
        info.SetRightAscension(static_cast<double>(Foto->CentreRA));
        info.SetDeclination(static_cast<double>(Foto->CentreDec));
    }
    if (frame_->FormAstrometrie)
        ShowAstrometryResults(*frame_->FormAstrometrie, *Foto, info.GetFileName(), true);
    // A failed plate leaves the model as it was: its constants would be stale.
    if (!solved)
        return;
    AssignToOneStar(*Foto, *OneStar);
    // From here on SetRaDecFromRefStar may make its offer, as it requires a valid reference.
    OneStar->RefValid = 1;
    // Follows the assignment, so the corners are updated with the new solution in the model.
    OneStar->UpdateCorners();
    // The setting drops the plate constants from the model again, but only after the corners are
    // updated; otherwise the settings window's box is ticked.
    if (SettAstromVar->NeverUsePlateConstants != 0)
        OneStar->ClearPlate();
    else if (frame_->FormSettAstrom)
        frame_->FormSettAstrom->CheckBox1->setChecked(true);
}
