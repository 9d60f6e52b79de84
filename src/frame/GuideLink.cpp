/*
 * Exchanges sky positions with Guide through two files in its folder, and opens the Charon form
 * for the window's image. In one direction slew.dat is read and checked, its position is turned
 * into a pixel by the window's OneStar, and the window jumps there and marks it. In the other, the
 * star at the last click is centred, turned into right ascension and declination and written to
 * slew_out.dat. Both look up the folder in the same way, ask with a file dialog when it is empty,
 * and remember the folder of the chosen file.
 */
#include "frame/GuideLink.h"

#include "frame/MeasureCommands.h"
#include "frame/MenuItems.h"

#include "astrometry/OneStar.h"
#include "astrometry/SettAstromLists.h"
#include "astrometry/SlewFiles.h"
#include "astrometry/forms/CharonStartForm.h"
#include "astrometry/forms/FormSettAstrom.h"
#include "frame/FormBildausschnitt.h"
#include "frame/OstraneForm.h"
#include "platform/HandlerGuard.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace {

const char* const NoReference = "Error: No reference star(s) known, first add reference star(s) ";

// Whole pixels: a positive fraction above one half rounds up, any other is dropped.
int WholePixel(long double v)
{
    // The limit keeps the conversion to int defined for positions far off the image, as 1e9 still
    // fits into 32 bits.
    v = std::clamp(v, -1e9L, 1e9L);
    int r = static_cast<int>(v);
    // The cast cuts towards zero: 10.6 leaves 0.6 and gives 11, 10.5 gives 10, and -3.7 leaves
    // -0.7 and stays at -3.
    if (v - r > 0.5L)
        ++r;
    return r;
}

std::string HomeFolder()
{
    return kp::PathFromQ(QDir::homePath());
}

} // namespace

// The folder of Guide lives in the settings form's "Path Guide"; a file chosen
// in a dialog makes its folder the new one there and in the window.
namespace {

// An existing settings form decides even when its folder is empty; the window's own path counts
// only while there is no form.
std::string GuideFolder(const TOstraneForm& frame, const TFormBildausschnitt& w)
{
    return frame.FormSettAstrom ? frame.FormSettAstrom->GuideFolder() : w.GuidePath;
}

// Both places are set because GuideFolder reads just one of them, depending on whether the
// settings form exists.
void RememberGuideFolder(TOstraneForm& frame, TFormBildausschnitt& w, const std::string& chosenFile)
{
    w.GuidePath = FolderOf(chosenFile);
    if (frame.FormSettAstrom)
        frame.FormSettAstrom->Edit10->setText(kp::PathToQ(w.GuidePath));
}

// False when the user cancels, with path and the remembered folder unchanged. Otherwise the folder
// is remembered before anyone has tried to read the file.
bool AskForSlewDat(TOstraneForm& frame, TFormBildausschnitt& w, std::string& path)
{
    kp::FileDialogRequest r;
    r.title = "Put in slew.dat in the Guide path";
    r.fileName = "slew.dat";
    r.filter = "dat|*.dat";
    r.initialDir = HomeFolder();
    std::vector<std::string> files;
    if (!kp::dialogs().OpenDialog(r, files) || files.empty())
        return false;
    path = files.front();
    RememberGuideFolder(frame, w, path);
    return true;
}

} // namespace

void TFormBildausschnitt::GoToPosOfGuide1Click()
{
    std::string path;
    const std::string folder = GuideFolder(*frame_, *this);
    if (folder.empty()) {
        if (!AskForSlewDat(*frame_, *this, path))
            return;
    } else {
        path = FileInFolder(folder, "slew.dat");
    }
    std::string bytes;
    // A file that cannot be read leads to one more question, also when the path was itself just
    // chosen in the dialog. A second failure ends the command with a message.
    if (!ReadSlewDatFile(path, bytes)) {
        if (!AskForSlewDat(*frame_, *this, path))
            return;
        if (!ReadSlewDatFile(path, bytes)) {
            kp::ShowMessage(kp::OpenFailureText(path, " Can not open file:" + path));
            return;
        }
    }
    long double ra = 0;
    long double dec = 0;
    switch (ParseSlewDat(bytes, ra, dec)) {
    case TSlewRead::TooShort:
        kp::ShowMessage(" slew.dat of Guide is too short (less than 29 bytes): " + path);
        return;
    case TSlewRead::NoNumber:
        kp::ShowMessage(" slew.dat of Guide holds no position: " + path);
        return;
    case TSlewRead::OutOfRange:
        kp::ShowMessage(" slew.dat of Guide holds a position off the sky (RA 0 to 360, Dec -90 to 90 degrees): " +
                        path);
        return;
    case TSlewRead::Ok:
        break;
    }

    long double x = 0;
    long double y = 0;
    // Any result other than 1 is treated as a missing reference star, so x and y are used only
    // after a 1.
    if (CatalogueSkyToPixel(*OneStar, ScanEquator(Bild->FileInfo), ra, dec, x, y) != 1) {
        kp::ShowMessage(NoReference);
        return;
    }
    const int width = ImageWidth();
    const int height = ImageHeight();
    std::string note;
    if (x < 0 || y < 0 || x > width || y > height)
        note = " \n position of Guide is outside the image \n (width=" + kp::IntToStr(width) +
               " height= " + kp::IntToStr(height) + " ) ";
    kp::ShowMessage(" x " + kp::FloatToStr(x) + " Goto y " + kp::FloatToStr(y) + note);
    // A position inside the image is shown without asking; one outside needs a yes before the
    // window moves.
    if (!note.empty() &&
        !kp::AskYesNo(" Go to a positon in the image, next to the position of Guide ?", "Go To Pos Of Guide"))
        return;
    GotoLine(std::max(0, WholePixel(y - 255)));
    DrawMark(WholePixel(x), WholePixel(y));
}

void TFormBildausschnitt::GotothepositionofGuide1Click()
{
    GoToPosOfGuide1Click();
}

void TFormBildausschnitt::SlewGuidetothispos1Click()
{
    PrepareMesure();
    long double x = 0;
    long double y = 0;
    // A result of 0 means there is no usable star around the last click, and nothing is converted
    // or written.
    if (CentroidPasses(ShownBand(*this), ClickX, ClickY, {9, 9}, x, y) == 0) {
        kp::ShowMessage(" No star at this position: the box reaches past the image or holds only background ");
        return;
    }
    long double ra = 0;
    long double dec = 0;
    if (CataloguePixelToSky(*OneStar, ScanEquator(Bild->FileInfo), x, y, ra, dec) != 1) {
        kp::ShowMessage(NoReference);
        return;
    }
    // Shown before the file is written, so the user sees the position even if the dialog is then
    // cancelled or writing fails.
    kp::ShowMessage(" Slew Guide to Rae " + SlewRaText(ra) + " dec " + SlewDecText(ra, dec));

    std::string path;
    const std::string folder = GuideFolder(*frame_, *this);
    if (folder.empty()) {
        kp::FileDialogRequest r;
        r.fileName = "slew_out.dat";
        r.filter = "dat|*.dat";
        r.defaultExt = "dat";
        r.initialDir = HomeFolder();
        if (!kp::dialogs().SaveDialog(r, path))
            return;
        // The chosen file name is used as it is this time; later calls use slew_out.dat in the
        // remembered folder.
        RememberGuideFolder(*frame_, *this, path);
    } else {
        path = FileInFolder(folder, "slew_out.dat");
    }
    if (!WriteSlewOutFile(path, SlewOutBytes(ra, dec)))
        kp::ShowMessage(kp::OpenFailureText(path, " Can not write file:" + path));
}

// The hidden item: nothing depends on it.
void TFormBildausschnitt::ReferenceToGuide1Click() {}

void TFormBildausschnitt::StartCharon1Click()
{
    // Without the Charon form the command does nothing.
    if (!frame_->CharonStartForm)
        return;
    // The form gets the image before it is shown; the pointer is only lent, as the window goes on
    // owning Bild.
    frame_->CharonStartForm->GetImageParameter(Bild.get());
    frame_->CharonStartForm->ShowForm();
}

void ConnectGuideCommands(TFormBildausschnitt& w, TOstraneForm& frame)
{
    (void)frame;
    // Pairs a menu item's name with the member function it runs, so a new Guide command needs an
    // entry here besides its handler.
    WireWindowCommands(w, {
                              {"GoToPosOfGuide1", &TFormBildausschnitt::GoToPosOfGuide1Click},
                              {"GotothepositionofGuide1", &TFormBildausschnitt::GotothepositionofGuide1Click},
                              {"SlewGuidetothispos1", &TFormBildausschnitt::SlewGuidetothispos1Click},
                              {"ReferenceToGuide1", &TFormBildausschnitt::ReferenceToGuide1Click}, // stays hidden
                              {"StartCharon1", &TFormBildausschnitt::StartCharon1Click},
                          });
}
