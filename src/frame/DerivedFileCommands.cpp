/*
 * Carries out the image window's commands that set crop corners and write parts, calibration
 * results, enlarged copies and slices to new files. ConnectOutputCommands must run first on a
 * window, because it creates the TWindowOutput without which the file-writing commands return at
 * once. Apart from slicing, which is handed on as a TSliceCommand, such a command gets a name from
 * SaveDialog2, checks it against open images and existing files, and lets the window's Bild write.
 * The save dialogs belong to one window, while the calibration lines and slicing rectangles belong
 * to the frame and are shared by its windows.
 */
#include "frame/DerivedFileCommands.h"

#include "astrometry/OneStar.h"
#include "astrometry/forms/CharonStartForm.h"
#include "frame/CropForm.h"
#include "frame/CropLogic.h"
#include "frame/DerivedFileLogic.h"
#include "frame/FormBildausschnitt.h"
#include "frame/OstraneForm.h"
#include "frame/PictureExport.h"
#include "frame/SliceImages.h"
#include "platform/HandlerGuard.h"
#include "platform/NumText.h"
#include "platform/qt/Latin1.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <functional>

namespace {

// Null when the window has no action of that name, so callers test the result before using it.
QAction* ItemOf(TFormBildausschnitt& w, const char* name)
{
    return w.findChild<QAction*>(QString::fromLatin1(name));
}

// Runs a command behind one guard: any failure shows the command's message.
void WithFailureMessage(const char* failure, const std::function<bool()>& body)
{
    // A body returns true for a cancelled dialog as well as for success; just false or an
    // exception brings up the message. Exceptions end here and do not reach the guard around the
    // menu handler.
    bool ok = false;
    try {
        ok = body();
    } catch (...) {
        ok = false;
    }
    if (!ok)
        kp::ShowMessage(failure);
}

// The command's own window is in the list too, so a part is not written over the open image it is
// cut from.
bool Refused(TWindowOutput& out, const std::string& name)
{
    return RefuseOpenTarget(name, OpenImageFiles(out.Frame));
}

} // namespace

// The window is the QObject parent, so it owns this object and deletes it; nobody else may.
TWindowOutput::TWindowOutput(TFormBildausschnitt& window, TOstraneForm& frame)
    : QObject(&window), Window(window), Frame(frame)
{
    setObjectName("WindowOutput");
    SaveDialog1.defaultExt = "bmp";
    SaveDialog1.overwritePrompt = true;
    // Unlike the other two dialogs, no overwrite prompt is switched on here: the commands ask
    // through ConfirmOverwrite once the name is known.
    SaveDialog2 = NewSaveDialog2();
    SaveDialog6.defaultExt = "jpg";
    SaveDialog6.filter = "Bitmap image  *.bmp|*.bmp|JEPG image *.jpg|*.jpg";
    // The index counts from 1, so 2 selects the jpg entry and agrees with the default extension.
    SaveDialog6.filterIndex = 2;
    SaveDialog6.overwritePrompt = true;
}

TWindowOutput* WindowOutput(TFormBildausschnitt& window)
{
    // The class has no Q_OBJECT, so Qt cannot search for it by type. It is found by the object
    // name set in the constructor, and the cast then confirms the type; both names must change
    // together.
    return dynamic_cast<TWindowOutput*>(window.findChild<QObject*>("WindowOutput", Qt::FindDirectChildrenOnly));
}

TFrameSlicing::TFrameSlicing(QObject* parent) : QObject(parent)
{
    setObjectName("FrameSlicing");
}

TFrameSlicing& FrameSlicing(TOstraneForm& frame)
{
    // The first call creates the object as a child of the frame and later calls find it again, so
    // all windows of a frame work on the same WorldRects.
    if (auto* s = dynamic_cast<TFrameSlicing*>(frame.findChild<QObject*>("FrameSlicing", Qt::FindDirectChildrenOnly)))
        return *s;
    return *new TFrameSlicing(&frame);
}

std::vector<std::string> OpenImageFiles(TOstraneForm& frame)
{
    std::vector<std::string> files;
    for (TFormBildausschnitt* w : frame.OpenWindows)
        files.push_back(w->Bild->FileInfo.GetFileName());
    return files;
}

void Startposcrop1Click(TFormBildausschnitt& w)
{
    // ClickY counts from the first displayed line, so FirstLine turns it into an image line:
    // FirstLine 2000 and ClickY 150 give Top 2150. Columns are taken without an offset.
    w.CropRect.Top = w.Bild->FirstLine + w.ClickY;
    w.CropRect.Left = w.ClickX;
    if (QAction* a = ItemOf(w, "Startposcrop1"))
        a->setText(kp::ToQ("Start pos crop: Top: " + kp::IntToStr(w.CropRect.Top) +
                           " Left: " + kp::IntToStr(w.CropRect.Left)));
}

void Endposcrop1Click(TFormBildausschnitt& w)
{
    // The corner is stored as clicked and not compared with the start corner, so Bottom can be
    // smaller than Top.
    w.CropRect.Bottom = w.Bild->FirstLine + w.ClickY;
    w.CropRect.Right = w.ClickX;
    if (QAction* a = ItemOf(w, "Endposcrop1"))
        a->setText(kp::ToQ("End pos crop: Bottom: " + kp::IntToStr(w.CropRect.Bottom) +
                           " Right: " + kp::IntToStr(w.CropRect.Right)));
}

void TargetisPinPoint1Click(TFormBildausschnitt& w)
{
    if (QAction* a = ItemOf(w, "TargetisPinPoint1"))
        a->setChecked(!a->isChecked());
}

bool PinPointChecked(TFormBildausschnitt& w)
{
    // A window without the item counts as unchecked.
    QAction* a = ItemOf(w, "TargetisPinPoint1");
    return a && a->isChecked();
}

void SavepartofimageasST7file1Click(TFormBildausschnitt& w)
{
    TWindowOutput* out = WindowOutput(w);
    if (!out)
        return;
    WithFailureMessage(" Error copying part of the image to a new file!", [&] {
        TCropForm1& crop = CropForm1(out->Frame);
        // Both rectangles start from the window's crop corners, but EditRect alone is read back
        // after the dialog.
        crop.EditRect = w.CropRect;
        crop.ImageSelRect = w.CropRect;
        crop.ScreenRect = ScreenRectOf(w.Bild->FirstLine, w.DisplayBitmap.width(), w.DisplayBitmap.height());
        // Needs the ScreenRect computed just before, so the two assignments must keep this order.
        crop.ScreenSelRect =
            ScreenSelRectOf(w.Bild->FirstLine, w.Mark.GetRect(), w.Mark.IsTooSmall(10), crop.ScreenRect);
        crop.ShowCharonOptions(true);
        crop.Label10->setVisible(PinPointChecked(w));
        crop.TrackBar1->setVisible(false);
        crop.ShowRotate = 0;
        crop.SetImageWidth(w.ImageWidth());
        crop.SetImageHeight(w.ImageHeight());
        const int result = crop.ShowModal();
        // Cancelling is no failure: true suppresses the error message, and the window's CropRect
        // stays as it was.
        if (result != kp::mrOk)
            return true;
        // Taken over before the confirmation, so the edited corners remain for the next use even
        // if the user stops at a later question.
        w.CropRect = crop.EditRect;
        crop.ShowCharonOptions(false);
        if (!kp::AskOkCancel("Part of the Image will be corped and saved as new .st7, .fit or .txt File \n ",
                             CropConfirmTitle(w.CropRect)))
            return true;
        PrepareSaveDialog2(out->SaveDialog2, w.Bild->FileInfo.GetFileName());
        const bool charon = crop.CheckBox2->isChecked();
        // The folder from the form replaces the one left by the last save; RunSaveDialog2 then
        // stores whichever folder the user really chose.
        if (charon)
            out->SaveDialog2.initialDir = kp::FromQ(crop.Edit5->text());
        std::string name;
        if (!RunSaveDialog2(out->SaveDialog2, name))
            return true;
        // Refusal comes first, so nobody is asked about overwriting a file that would be turned
        // down anyway.
        if (Refused(*out, name) || !ConfirmOverwrite(name))
            return true;
        w.Bild->MirroredFlag = PinPointChecked(w) ? 1 : 0;
        if (w.Bild->WritePartOfImageRect(w.CropRect, name) != 0)
            return false;
        // Reached only after a successful write, since a non-zero result has already left with
        // false.
        if (charon && out->Frame.CharonStartForm) {
            out->Frame.CharonStartForm->GetImageParameterOfImage(w.Bild.get());
            out->Frame.CharonStartForm->ShowForm();
        }
        kp::ShowMessage("  Ready ");
        return true;
    });
}

void SavepartasSt7file1Click(TFormBildausschnitt& w)
{
    TWindowOutput* out = WindowOutput(w);
    if (!out)
        return;
    // Runs without WithFailureMessage, so an exception here goes on to the kp::Guarded wrapper set
    // up in ConnectOutputCommands.
    PrepareSaveDialog2(out->SaveDialog2, w.Bild->FileInfo.GetFileName());
    std::string name;
    if (!RunSaveDialog2(out->SaveDialog2, name))
        return;
    if (Refused(*out, name) || !ConfirmOverwrite(name))
        return;
    // No message of its own: the writer has said why it failed.
    if (w.Bild->WritePartOfImage(w.Bild->FirstLine, w.Geometry.Height, name) == 0)
        kp::ShowMessage("  Ready ");
}

void SavepartofscreenasST7file1Click(TFormBildausschnitt& w)
{
    TWindowOutput* out = WindowOutput(w);
    if (!out)
        return;
    WithFailureMessage(" Error copying part of the screen to a St7 file!", [&] {
        // Without a large enough selection the command ends silently, before any dialog opens.
        if (w.Mark.IsTooSmall(10))
            return true;
        const TRect sel = w.Mark.GetRect();
        // The mark is in display lines, the writer wants image lines: with FirstLine 1000, rows 40
        // to 90 become 1040 to 1090. Left and Right stay unchanged.
        const TRect r(sel.Left, sel.Top + w.Bild->FirstLine, sel.Right, sel.Bottom + w.Bild->FirstLine);
        PrepareSaveDialog2(out->SaveDialog2, w.Bild->FileInfo.GetFileName());
        std::string name;
        if (!RunSaveDialog2(out->SaveDialog2, name))
            return true;
        if (Refused(*out, name) || !ConfirmOverwrite(name))
            return true;
        // The writer orders the corners and refuses a part outside the image.
        if (w.Bild->WritePartOfImageRect(r, name) != 0)
            return false;
        kp::ShowMessage("  Ready ");
        return true;
    });
}

namespace {

// The calibration and enlargement commands: explanation, save dialog as it
// was left, overwrite question, the operation, "  Ready ".
void Calibration(TFormBildausschnitt& w, const char* explanation, const char* failure,
                 const std::function<int(TBildN&, const std::string&, TCalibrationLines&)>& operation)
{
    TWindowOutput* out = WindowOutput(w);
    if (!out)
        return;
    WithFailureMessage(failure, [&] {
        kp::ShowMessage(explanation);
        std::string name;
        // PrepareSaveDialog2 is not called, so a dialog not used before offers "slim" with the st7
        // filter, whatever the image's own type.
        if (!RunSaveDialog2(out->SaveDialog2, name))
            return true;
        if (!ConfirmOverwrite(name))
            return true;
        // An in-place correction of the window's own file is the writers' to
        // allow; any other open image's file is never a target.
        std::vector<std::string> others;
        for (TFormBildausschnitt* o : out->Frame.OpenWindows)
            if (o != &w)
                others.push_back(o->Bild->FileInfo.GetFileName());
        if (RefuseOpenTarget(name, others))
            return true;
        // CalibrationLines belongs to the frame, so a line calculated in one window is at hand
        // when another window's image is corrected.
        if (operation(*w.Bild, name, out->Frame.CalibrationLines) != 0)
            return false;
        kp::ShowMessage("  Ready ");
        return true;
    });
}

} // namespace

void Save3xenlargedimage1Click(TFormBildausschnitt& w)
{
    // Enlarging needs no calibration lines; the unnamed parameter just fits the signature
    // Calibration expects.
    Calibration(w, " Enlarge image 3 times and save to hard disk ", " Error saving a 3 x enlarged image!",
                [](TBildN& b, const std::string& n, TCalibrationLines&) { return b.Enlarge3times(n); });
}

void Caluclateandsavedarklineformdarkframe1Click(TFormBildausschnitt& w)
{
    Calibration(w,
                " Caluclate a Dark Line form Dark Frame and saving it to a ST-7 file \n  the current image must be a "
                "Dark Frame ",
                " Error saving a dark line!",
                [](TBildN& b, const std::string& n, TCalibrationLines& l) { return b.CreateDarkLine(n, l); });
}

void Calculateandsaveflatlineformflatframe1Click(TFormBildausschnitt& w)
{
    Calibration(w,
                " Caluclate a Flat Line form Flat Frame and save it to a ST-7 file \n  the current image must be a "
                "Flat Frame , this Flat Frame should be Dark Line corrected ",
                " Error saving a flat line!",
                [](TBildN& b, const std::string& n, TCalibrationLines& l) { return b.CreateFlatLine(n, l); });
}

void Getadarklinecorrectedimage1Click(TFormBildausschnitt& w)
{
    // Works with the same lines object that the dark line command received, so that command has to
    // come first.
    Calibration(w,
                " Caluclate a Dark Line corrected image and save it to a ST-7 file \n  the dark line is taken form "
                "the last dark frame you used to calculate a dark line ",
                " Error saving a dark line corrected image!",
                [](TBildN& b, const std::string& n, TCalibrationLines& l) { return b.DarkLineCorrect(n, l, 1); });
}

void Getaflatlinecorrectedimage1Click(TFormBildausschnitt& w)
{
    Calibration(w,
                " Caluclate Flat Line corrected image and save it to a ST-7 file \n  the Flat Line is taken form the "
                "last Flat Frame you used to calculate a Flat Line ",
                " Error saving a flat line corrected image!",
                [](TBildN& b, const std::string& n, TCalibrationLines& l) { return b.FlatLineCorrect(n, l, 1); });
}

void Getadarkandflatlinecorrectedimage1Click(TFormBildausschnitt& w)
{
    Calibration(
        w,
        " Caluclate a Dark Line and Flat Line corrected image and save it to a ST-7 file \n  the Dark Line "
        "is taken form the last Dark Frame you used to calculate a Dark Line \n the Flat Line is taken form "
        "the last Flat Frame you used to calculate a Flat Line ",
        " Error saving a dark line and flat line corrected image!",
        [](TBildN& b, const std::string& n, TCalibrationLines& l) { return b.DarkFlatLineCorrect(n, l, 1, 1); });
}

void SliceallimagesfromimageList1Click(TFormBildausschnitt& w)
{
    TWindowOutput* out = WindowOutput(w);
    if (!out)
        return;
    TFrameSlicing& slicing = FrameSlicing(out->Frame);
    TSliceCommand c;
    c.PinPoint = PinPointChecked(w);
    c.CCDHeight = w.Bild->FileInfo.GetCCDHeight();
    c.OwnFileName = w.Bild->FileInfo.GetFileName();
    // The command holds pointers into objects owned by the window and the frame; both must outlive
    // the call below.
    c.SaveDialog2 = &out->SaveDialog2;
    c.WorldRects = &slicing.WorldRects;
    // Without a Charon form neither callback is assigned.
    if (TCharonStartForm* charon = out->Frame.CharonStartForm) {
        c.ClearCharonList = [charon] { charon->Button9Click(); };
        c.SliceWritten = [charon](TBildN& b, const std::string& name) { charon->GetImageParameterOfSlice(&b, name); };
    }
    c.OpenFiles = OpenImageFiles(out->Frame);
    // With no list, Images gets no entries. The entries are raw pointers, and the windows keep
    // ownership.
    if (w.ImageList)
        for (TFormBildausschnitt* v : *w.ImageList)
            c.Images.push_back({v->Bild.get(), v->OneStar.get()});
    // Not a recursion: the argument type selects the overload taking a TSliceCommand.
    SliceallimagesfromimageList1Click(c);
}

void ConnectOutputCommands(TFormBildausschnitt& w, TOstraneForm& frame)
{
    // A second call must not connect again, or each click would run its command twice.
    if (WindowOutput(w))
        return;
    new TWindowOutput(w, frame);
    TFormBildausschnitt* win = &w;
    auto wire = [&](const char* name, void (*command)(TFormBildausschnitt&)) {
        QAction* a = ItemOf(w, name);
        if (!a)
            return;
        a->setEnabled(true);
        // With the window as context, Qt drops the connection when the window goes, so win cannot
        // dangle. Both captures are copies because command is a parameter that ends with wire.
        QObject::connect(a, &QAction::triggered, &w, [win, command] { kp::Guarded([&] { command(*win); }); });
    };
    // Left out of the wire list on purpose: calling TargetisPinPoint1Click on a click would flip
    // the mark straight back.
    if (QAction* pin = ItemOf(w, "TargetisPinPoint1")) {
        pin->setCheckable(true);
        pin->setChecked(false);
        pin->setEnabled(true);
        // A checkable item turns its own mark over before it runs.
    }
    // The strings must equal the actions' object names; a mismatch is skipped without any message.
    wire("BMPspeichern1", BMPspeichern1Click);
    wire("WriteBMPFilewholeimage1", WriteBMPFilewholeimage1Click);
    wire("Bildschirmdrucken1", Bildschirmdrucken1Click);
    wire("Drucken_Alles", Drucken_AllesClick);
    wire("PrintSetup1", PrintSetup1Click);
    wire("CopyBitmap1", CopyBitmap1Click);
    wire("Startposcrop1", Startposcrop1Click);
    wire("Endposcrop1", Endposcrop1Click);
    wire("SavepartofimageasST7file1", SavepartofimageasST7file1Click);
    wire("SavepartasSt7file1", SavepartasSt7file1Click);
    wire("SavepartofscreenasST7file1", SavepartofscreenasST7file1Click);
    wire("Save3xenlargedimage1", Save3xenlargedimage1Click);
    wire("Caluclateandsavedarklineformdarkframe1", Caluclateandsavedarklineformdarkframe1Click);
    wire("Calculateandsaveflatlineformflatframe1", Calculateandsaveflatlineformflatframe1Click);
    wire("Getadarklinecorrectedimage1", Getadarklinecorrectedimage1Click);
    wire("Getaflatlinecorrectedimage1", Getaflatlinecorrectedimage1Click);
    wire("Getadarkandflatlinecorrectedimage1", Getadarkandflatlinecorrectedimage1Click);
    wire("SliceallimagesfromimageList1", SliceallimagesfromimageList1Click);
}
