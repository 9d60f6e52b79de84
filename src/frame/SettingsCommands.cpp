/*
 * Carries out the image window's commands for astrometry settings, reference stars, plate
 * constants and measuring again. Each window has its own settings record, while the frame's one
 * settings form works on whichever record is attached to it. Commands therefore attach their own
 * window's record before using the form, and the file commands put the former one back afterwards.
 * Reference stars and solutions live in the window's Foto, and results go on to the frame's report
 * list and results window. ConnectSettingsCommands ties the handlers to the menu items by name.
 */
#include "frame/SettingsCommands.h"

#include "frame/MeasureCommands.h"
#include "frame/MenuItems.h"

#include "astrometry/Foto.h"
#include "astrometry/ImageSettingsFile.h"
#include "astrometry/RefStarLists.h"
#include "astrometry/ReportRows.h"
#include "astrometry/ResultListings.h"
#include "astrometry/SettAstromVar.h"
#include "astrometry/Stars.h"
#include "astrometry/forms/FormAstrometrie.h"
#include "astrometry/forms/FormSettAstrom.h"
#include "catalogues/SearchGSC_ASC_Files.h"
#include "frame/FormBildausschnitt.h"
#include "frame/OstraneForm.h"
#include "measure/MesureStars.h"
#include "platform/HandlerGuard.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <stdexcept>

namespace {

// Settings1Click copies the attached record only when its valid field holds this value.
constexpr int32_t ValidMarker = 123456;

QAction* ItemOf(TFormBildausschnitt& w, const char* name)
{
    return w.findChild<QAction*>(QString::fromLatin1(name));
}

// The object is found by the name its constructor sets and is created on first use. The window is
// its parent, so Qt deletes it with the window, and the dialog requests last from one command to
// the next.
TWindowSettingsFiles& Files(TFormBildausschnitt& w)
{
    if (auto* f = w.findChild<TWindowSettingsFiles*>("WindowSettingsFiles", Qt::FindDirectChildrenOnly))
        return *f;
    return *new TWindowSettingsFiles(&w);
}

// The image's folder and name with ext: where the files beside it lie.
std::string BesideImage(TFormBildausschnitt& w, const char* ext)
{
    return w.Bild->FileInfo.GetPath() + w.Bild->FileInfo.GetName() + ext;
}

// Only Yes counts as consent; any other way of leaving the dialog means no.
bool Ask(const std::string& question, kp::TIcon icon)
{
    return kp::dialogs().MessageBox(question, icon == kp::TIcon::Warning ? "Warning" : "Confirm", kp::TButtons::YesNo,
                                    icon) == kp::mrYes;
}

void ShowSettingsForm(TFormBildausschnitt& w, TFormSettAstrom& form)
{
    form.SetImageCaption(kp::PathFromQ(w.windowTitle()));
    form.show();
    form.raise();
}

void EmptyResultsWindow(TOstraneForm& frame)
{
    if (frame.FormAstrometrie)
        frame.FormAstrometrie->ClearListBox11Click();
}

// Attaches the window's record for one step and then the record that was
// attached before, so the form goes on editing the window it edited.
template <class F> void WithRecordAttached(TFormSettAstrom& form, TSettAstromVar& record, F step)
{
    // Must be read before the next call replaces it.
    TSettAstromVar* previous = form.Model.Attached;
    form.SetSettAstromVar(&record);
    // Reloading the variables matters as much as attaching: the form would otherwise hold the
    // step's values while attached to the former record. When nothing was attached before, this
    // window's record stays attached.
    auto restore = [&] {
        if (previous) {
            form.SetSettAstromVar(previous);
            form.GetVariablesFromSettAstromVar();
        }
    };
    // A step that throws, for instance on a file error, must not leave the form on the wrong
    // record, so the restore runs on both ways out.
    try {
        step();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// The hourglass for the length of a command.
struct WaitCursor {
    // Constructor and destructor pair the two calls, so an early return or an exception also gives
    // the cursor back.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Serves both commands that delete by error; positions chooses between position and magnitude
// error. Cancelling the question leaves the star list as it was, while an accepted limit deletes
// at once, without a second question.
void DeleteByError(TFormBildausschnitt& w, const std::string& caption, const std::string& prompt,
                   const std::string& preset, bool positions)
{
    std::string answer = preset;
    if (!kp::dialogs().InputQuery(caption, prompt, answer))
        return;
    const long double limit = kp::StrToFloat(kp::Trim(answer));
    TStars& stars = *w.Foto->Stars;
    const int n = positions ? stars.DeleteRefStarsWithPosError(limit) : stars.DeleteRefStarsWithMagError(limit);
    kp::ShowMessage(DeletedByErrorMessage(n, limit));
}

} // namespace

TWindowSettingsFiles::TWindowSettingsFiles(QObject* parent) : QObject(parent)
{
    setObjectName("WindowSettingsFiles");
    // Saving and loading reference stars use the same file type, so both requests get the same
    // extension and filter.
    for (kp::FileDialogRequest* r : {&SaveDialogRefStars, &OpenDialogRefStars}) {
        r->defaultExt = "bin";
        r->filter = "bin (*.bin)|*.bin";
    }
    SaveDialogSettings.defaultExt = "in1";
    SaveDialogSettings.filter = "ini Files (*.in1)|*.in1|all files (*.*)|*.*";
    OpenDialogSettings.defaultExt = "in1";
    OpenDialogSettings.filter = "ini files (*.in1)|*.in1|all files (*.*)|*.*";
}

// --- Settings ---

void TFormBildausschnitt::Settings1Click()
{
    TOstraneForm& frame = *frame_;
    if (!frame.FormSettAstrom)
        return;
    TFormSettAstrom& form = *frame.FormSettAstrom;
    QAction* same = ItemOf(*this, "SameSettingsaslastimage1");
    // The copy has to be made before the form is attached to this window's record, because
    // Attached then no longer leads to the last edited image. It overwrites this window's
    // settings, and only when the item is ticked, more than one window is open and the attached
    // record carries the marker.
    if (same && same->isChecked() && OpenWindows && OpenWindows->size() > 1 && form.Model.Attached &&
        form.Model.Attached->valid == ValidMarker)
        *SettAstromVar = *form.Model.Attached;
    // The values travel from the record to the form's variables and from there to the controls and
    // the string list, so the record must be attached first.
    form.SetSettAstromVar(SettAstromVar.get());
    form.GetVariablesFromSettAstromVar();
    form.SetVariablesInControls();
    form.VariablesToStringList();
    ShowSettingsForm(*this, form);
    GuidePath = form.GuideFolder();
}

// Nothing is left to do here: Settings1Click reads the tick, and Settingsfromfile1Click clears it.
void TFormBildausschnitt::SameSettingsaslastimage1Click()
{
    // The item is checkable: Qt has turned its tick over before this runs.
}

void TFormBildausschnitt::AssignSettingstoallimages1Click()
{
    if (!OpenWindows)
        return;
    // Each window receives its own copy of the values, not a shared record, so a later edit in one
    // window does not reach the others.
    const TSettAstromVar mine = *SettAstromVar;
    for (TFormBildausschnitt* v : *OpenWindows)
        if (v->SettAstromVar)
            *v->SettAstromVar = mine;
}

void TFormBildausschnitt::SettingstoDefault1Click()
{
    TOstraneForm& frame = *frame_;
    if (!frame.FormSettAstrom)
        return;
    TFormSettAstrom& form = *frame.FormSettAstrom;
    form.SetSettAstromVar(SettAstromVar.get());
    // The defaults go from the string list to the variables, then to the controls and the record.
    // Another order would carry old values along. The form stays attached to this window, as it is
    // shown for editing next.
    form.SetStringListToDefault();
    form.StringListToVariables();
    form.SetImageLinesToDefault();
    form.SetVariablesInControls();
    form.SetVariablesInSettAstromVar();
    ShowSettingsForm(*this, form);
}

// --- Files beside the image ---

void TFormBildausschnitt::Settingstofile1Click()
{
    TOstraneForm& frame = *frame_;
    if (!frame.FormSettAstrom)
        return;
    TFormSettAstrom& form = *frame.FormSettAstrom;
    kp::FileDialogRequest& dialog = Files(*this).SaveDialogSettings;
    dialog.fileName = BesideImage(*this, ".in1");
    dialog.initialDir = Bild->FileInfo.GetPath();
    std::string name;
    if (!kp::dialogs().SaveDialog(dialog, name))
        return;
    dialog.fileName = name;
    // The form may be editing another image. This window's values are loaded into it for the save
    // only.
    WithRecordAttached(form, *SettAstromVar, [&] {
        form.GetVariablesFromSettAstromVar();
        form.SaveStringList(name);
    });
}

void TFormBildausschnitt::Referencestarstofile1Click()
{
    TStars& stars = *Foto->Stars;
    // Before any solution there is no computed centre; the plate's tangent
    // point is then where the field is.
    const bool solved = Foto->CentreRA != 0 || Foto->CentreDec != 0;
    // Set before the dialog opens, so they stay changed even if the user cancels.
    // Referencestarsfromfile1Click takes the same three values back from the star list after
    // loading.
    stars.RA0 = solved ? Foto->CentreRA : Foto->RA0;
    stars.Dec0 = solved ? Foto->CentreDec : Foto->Dec0;
    stars.Background = Bild->Background;
    kp::FileDialogRequest& dialog = Files(*this).SaveDialogRefStars;
    dialog.fileName = BesideImage(*this, ".bin");
    dialog.initialDir = Bild->FileInfo.GetPath();
    std::string name;
    if (!kp::dialogs().SaveDialog(dialog, name))
        return;
    dialog.fileName = name;
    if (stars.SaveToFile(name) != 1)
        throw std::runtime_error(kp::OpenFailureText(name, "Datei " + name + " kann nicht erstellt werden"));
}

void TFormBildausschnitt::Settingsfromfile1Click()
{
    TOstraneForm& frame = *frame_;
    // Loading by hand uses up the one-time offer of ButtonLoadSetRefClick.
    LoadSetRefPending = 0;
    // A copy, so that the title and folder set here do not stay in the window's stored request.
    kp::FileDialogRequest dialog = Files(*this).OpenDialogSettings;
    dialog.fileName = BesideImage(*this, ".in1");
    dialog.initialDir = Bild->FileInfo.GetPath();
    dialog.title = " Load Settings ";
    std::vector<std::string> files;
    const bool chosen = kp::dialogs().OpenDialog(dialog, files) && !files.empty();
    // Unticked even when the dialog is cancelled. With the tick left on, the next Settings1Click
    // could overwrite the loaded settings with those of another image.
    if (QAction* same = ItemOf(*this, "SameSettingsaslastimage1"))
        same->setChecked(false);
    if (!chosen || !frame.FormSettAstrom)
        return;
    const std::string name = files.front();
    Files(*this).OpenDialogSettings.fileName = name;
    // A damaged file is refused whole; a missing one gives the defaults (the
    // form's reader says so).
    if (kp::FileExists(name) || kp::IsNotRegularFile(name)) {
        // A path that exists but is no regular file is checked here too, instead of passing for a
        // missing file.
        const std::string fault = ImageSettingsFileFault(name);
        if (!fault.empty()) {
            kp::ShowMessage(" Settings not loaded: " + name + " - " + fault + " ");
            return;
        }
    }
    TFormSettAstrom& form = *frame.FormSettAstrom;
    WithRecordAttached(form, *SettAstromVar, [&] {
        // The file's values reach the record in three steps: string list, variables, record.
        // WithRecordAttached then returns the form to the record it had before.
        form.LoadStringList(name);
        form.StringListToVariables();
        form.SetVariablesInSettAstromVar();
    });
}

void TFormBildausschnitt::Referencestarsfromfile1Click()
{
    LoadSetRefPending = 0;
    TWindowSettingsFiles& files = Files(*this);
    const std::string preset = BesideImage(*this, ".bin");
    // The name beside the image is offered only if that file exists; otherwise the name chosen
    // last in this window stays.
    if (kp::FileExists(preset))
        files.OpenDialogRefStars.fileName = preset;
    kp::FileDialogRequest dialog = files.OpenDialogRefStars;
    dialog.initialDir = Bild->FileInfo.GetPath();
    dialog.title = " Load Reference Stars ";
    std::vector<std::string> chosen;
    if (!kp::dialogs().OpenDialog(dialog, chosen) || chosen.empty())
        return;
    const std::string name = chosen.front();
    files.OpenDialogRefStars.fileName = name;
    TStars& stars = *Foto->Stars;
    // Three outcomes: 0 when the file could not be opened, negative when its content was refused,
    // and positive when the stars were loaded. Only the last may go on to change the plate and the
    // background.
    const int loaded = stars.LoadFromFile(name);
    if (loaded == 0) {
        // Nothing was read: the plate keeps its tangent point and the image its background.
        kp::ShowMessage(" Can not open " + name + " - reference stars not loaded ");
        return;
    }
    if (loaded < 0)
        return; // refused with its message, nothing changed
    Bild->Background = stars.Background;
    const TFileInfo& info = Bild->FileInfo;
    // The plate is set up anew around the centre that came with the stars, using the pixel sizes
    // and dimensions of the image now open.
    Foto->SetPlateParameters(info.GetXPixelSize(), info.GetYPixelSize(), 0, 1, stars.RA0, stars.Dec0, info.GetWidth(),
                             info.GetHeight());
    // The plate keeps the axes the image has, as at the window's creation.
    Foto->DriftScan = info.GetSecondsPerLine() != 0 ? 1 : 0;
    if (Ask(" Calculate Positions - view Positions ? ", kp::TIcon::Question))
        CalculatePositions1Click();
}

void TFormBildausschnitt::SettingsandReferencestars1Click()
{
    // The two loads are independent: cancelling the settings dialog still brings up the one for
    // the reference stars.
    Settingsfromfile1Click();
    Referencestarsfromfile1Click();
}

void TFormBildausschnitt::ButtonLoadSetRefClick()
{
    if (LoadSetRefPending != 1)
        return;
    // Cleared before any dialog opens, so a second click does nothing. Each file is offered only
    // if it lies beside the image; with neither present, the click just uses up the offer.
    LoadSetRefPending = 0;
    if (kp::FileExists(BesideImage(*this, ".in1")))
        Settingsfromfile1Click();
    if (kp::FileExists(BesideImage(*this, ".bin")))
        Referencestarsfromfile1Click();
}

// --- Deleting ---

void TFormBildausschnitt::Deletereferencestarswitherrors101Click()
{
    DeleteByError(*this, " Delete reference stars with pos. errors > ''", " Input max error: like 1.5 ", "1.5", true);
}

void TFormBildausschnitt::Deletereferencestarswithmagerrors1Click()
{
    DeleteByError(*this, " Delete reference stars with mag errors > ", " Input max error: like 1.1 ", "1.1", false);
}

void TFormBildausschnitt::DeleteallReferenceStars1Click()
{
    if (!Ask(" Do you want to delete all Reference Stars ? ", kp::TIcon::Warning))
        return;
    Foto->DeleteReferenceStars();
    // Otherwise the results window would go on listing stars that are gone.
    EmptyResultsWindow(*frame_);
    SetDefaultMark(*this, "AddObjecttomesure1", false);
}

namespace {

// Asks nothing itself, like ClearFoto, so the handlers that call it must have the user's consent
// first.
void ClearPlateConstants(TFormBildausschnitt& w, TOstraneForm& frame)
{
    w.OneStar->ClearPlate();
    // Unticking runs the box's own handler, which stores the form's values
    // into the record it has attached.
    if (TFormSettAstrom* form = frame.FormSettAstrom)
        form->CheckBox1->setChecked(false);
}

void ClearFoto(TFormBildausschnitt& w, TOstraneForm& frame)
{
    w.Foto->ClearAll();
    EmptyResultsWindow(frame);
    for (const char* item : {"AddallGSCStarsasReferenceStars1", "CalculatePositions1", "AddObjecttomesure1"})
        SetDefaultMark(w, item, false);
}

} // namespace

void TFormBildausschnitt::DeletePlateConstants1Click()
{
    if (Ask(" Do you want to delete the plate constants (used to navigate in the image) ? ", kp::TIcon::Warning))
        ClearPlateConstants(*this, *frame_);
}

void TFormBildausschnitt::ResetFoto1Click()
{
    if (Ask(" Do you want to delete all Reference Stars and all other Objects ? ", kp::TIcon::Warning))
        ClearFoto(*this, *frame_);
}

void TFormBildausschnitt::DeleteRefstarsallObjectsandplateconstants1Click()
{
    if (!Ask(" Do you want to delete all Reference Stars and all other Objects and the plate constants? ",
             kp::TIcon::Warning))
        return;
    // One question covers both steps. Calling the two single handlers instead would ask the user
    // twice more.
    ClearFoto(*this, *frame_);
    ClearPlateConstants(*this, *frame_);
}

void TFormBildausschnitt::GSCFilesinthecash1Click()
{
    // Works on cached files and not on this window's data, and runs without asking.
    DeleteCachedGSCFiles();
}

void TFormBildausschnitt::GSCACTFilesinthecashgsa1Click()
{
    DeleteCachedGSCACTFiles();
}

// --- Measuring again, comparing, lists ---

void TFormBildausschnitt::MesureReferenceStarsagain1Click()
{
    TOstraneForm& frame = *frame_;
    const TSettAstromVar& settings = *SettAstromVar;
    // The limit is taken over before the check that depends on it, and both come before anything
    // is cleared, so a refusal leaves the former solution intact.
    TakeStarListLimit(*this);
    // A solution without "Center" would keep the old tangent point: nothing is measured.
    if (!CentreFitsAfterMeasuringAgain(*Foto->Stars)) {
        kp::ShowMessage(StarListFullMessage(*Foto->Stars));
        return;
    }
    {
        // The block ends the hourglass before GotoLine brings the old view back.
        WaitCursor wait;
        // Saved now because measuring loads other bands and so moves the first line.
        SavedFirstLine = Bild->FirstLine;
        PrepareMesure();
        MesureStars->Clear();
        MesureStars->IsReference = 1;
        MesureStars->CountBatch = 1;
        const int areaHeight = Geometry.Height;
        MeasureStarListAgain(*Foto, [&](int x, int y, long double& X, long double& Y, long double& I) {
            if (y <= Bild->FirstLine + 15 || y >= Bild->FirstLine + areaHeight - 20)
                LoadBand(std::max(0, y - 255));
            // Repeated for each star, since LoadBand may have changed the first line and the pixel
            // buffer that the measuring refers to.
            PrepareMesure();
            MesureStars->YOffset = Bild->FirstLine;
            MesureStars->Pixels = Bild->Pixels.data();
            return MesureStars->Mesure(x, y - MesureStars->YOffset, X, Y, I) != 0;
        });
        Foto->AddCenter();
        Foto->MesureStars = MesureStars.get();
        // The row limit and the fit order must be set before the plate constants are calculated
        // below.
        Foto->Fit.SetMaxRows(settings.MaxNumberRefStars + 50);
        Foto->FitOrder = settings.KindOfFit;
        // The listing and the report rows are of this solution alone.
        Foto->Stars->ClearOutput();
        // Positions are calculated only once the plate constants have come out; a failure of
        // either leaves solved false, and then no report rows, message or marks follow.
        const bool solved = Foto->CalculateLinearPlateConstants() != 0 && Foto->CalculatePositions() != 0;
        if (solved) {
            AssignToReportList(*Foto, frame.ReportList, Bild->FileInfo.GetFileName());
            AssignResultsToStringListResults(*Foto);
            if (frame.FormAstrometrie)
                ShowAstrometryResults(*frame.FormAstrometrie, *Foto, Bild->FileInfo.GetFileName(), false);
        }
        // Reset whether or not a solution was found, so that later measuring does not run as
        // reference measuring.
        MesureStars->PreCentre = 0;
        MesureStars->IsReference = 0;
        if (solved) {
            kp::ShowMessage(RemeasuredMessage(*Foto));
            // Only a warning: the solution is kept and already stands in the report list.
            if (Foto->MeanError > 3.0L)
                kp::ShowMessage(" Errors in the positions are >3.0 , check everything again ");
            SetDefaultMark(*this, "AddallGSCStarsasReferenceStars1", false);
            SetDefaultMark(*this, "CalculatePositions1", true);
            SetDefaultMark(*this, "AddObjecttomesure1", true);
        }
    }
    // Undoes the moves made by LoadBand.
    GotoLine(SavedFirstLine);
}

void TFormBildausschnitt::ComparePositions1Click()
{
    if (!ImageList)
        return;
    const std::vector<TFormBildausschnitt*> list = *ImageList;
    const int n = static_cast<int>(list.size());
    // Each pair is compared once: three images give (0,1), (0,2) and (1,2), each with its own
    // message. One image or none gives no message.
    for (int j = 0; j + 1 < n; ++j)
        for (int k = j + 1; k < n; ++k)
            kp::ShowMessage(
                ComparePositionsMessage(j, k, ComparePositions(*list[j]->Foto->Stars, *list[k]->Foto->Stars)));
}

void TFormBildausschnitt::ViewReferenceStars1Click()
{
    // Only brings the window to the front with whatever it lists; ViewReferenceStars2Click is the
    // one that fills it anew.
    if (TFormAstrometrie* form = frame_->FormAstrometrie) {
        form->show();
        form->raise();
    }
}

void TFormBildausschnitt::ViewReferenceStars2Click()
{
    // The listing has to be rebuilt first, as the results window is filled from Foto right after.
    AssignRefStarsToStringList(*Foto);
    if (TFormAstrometrie* form = frame_->FormAstrometrie)
        ShowAstrometryResults(*form, *Foto, Bild->FileInfo.GetFileName(), true);
}

void ConnectSettingsCommands(TFormBildausschnitt& w, TOstraneForm& frame)
{
    (void)frame;
    // Called for its side effect: it creates the window's dialog requests now instead of at the
    // first file command.
    Files(w);
    using T = TFormBildausschnitt;
    // The names are the menu items' object names. Some are repeated as text in ItemOf and
    // SetDefaultMark calls above, so a renamed item has to be changed there as well.
    WireWindowCommands(
        w, {
               {"Settings1", &T::Settings1Click},
               {"SameSettingsaslastimage1", &T::SameSettingsaslastimage1Click},
               {"AssignSettingstoallimages1", &T::AssignSettingstoallimages1Click},
               {"SettingstoDefault1", &T::SettingstoDefault1Click},
               {"Settingstofile1", &T::Settingstofile1Click},
               {"Referencestarstofile1", &T::Referencestarstofile1Click},
               {"Settingsfromfile1", &T::Settingsfromfile1Click},
               {"Referencestarsfromfile1", &T::Referencestarsfromfile1Click},
               {"SettingsandReferencestars1", &T::SettingsandReferencestars1Click},
               {"Deletereferencestarswitherrors101", &T::Deletereferencestarswitherrors101Click},
               {"Deletereferencestarswithmagerrors1", &T::Deletereferencestarswithmagerrors1Click},
               {"DeleteallReferenceStars1", &T::DeleteallReferenceStars1Click},
               {"DeletePlateConstants1", &T::DeletePlateConstants1Click},
               {"ResetFoto1", &T::ResetFoto1Click},
               {"DeleteRefstarsallObjectsandplateconstants1", &T::DeleteRefstarsallObjectsandplateconstants1Click},
               {"GSCFilesinthecash1", &T::GSCFilesinthecash1Click},
               {"GSCACTFilesinthecashgsa1", &T::GSCACTFilesinthecashgsa1Click},
               {"MesureReferenceStarsagain1", &T::MesureReferenceStarsagain1Click},
               {"ComparePositions1", &T::ComparePositions1Click},
               {"ViewReferenceStars1", &T::ViewReferenceStars1Click},
               {"ViewReferenceStars2", &T::ViewReferenceStars2Click},
           });
    w.ButtonLoadSetRef->setEnabled(true);
    TFormBildausschnitt* win = &w;
    // The window is the context object, so Qt drops the connection when it is destroyed and win
    // cannot outlive it.
    QObject::connect(w.ButtonLoadSetRef, &QPushButton::clicked, &w,
                     [win] { kp::Guarded([win] { win->ButtonLoadSetRefClick(); }); });
}
