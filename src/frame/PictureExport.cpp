/*
 * Turns an image window's picture into output along two routes. Screen printing, the clipboard
 * copy and the plain BMP save take the finished display bitmap, so they yield the band currently
 * shown. The whole-image export instead reads the chosen part through the window's Bild and maps
 * it with the frame's shared display range, so it is not bound to that band. Printing everything
 * joins the two by scrolling the window band by band and drawing each one. Commands return early
 * on a cancelled dialog or a refused target, before anything is written or printed.
 */
#include "frame/PictureExport.h"

#include "frame/CropForm.h"
#include "frame/CropLogic.h"
#include "frame/DerivedFileCommands.h"
#include "frame/DerivedFileLogic.h"
#include "frame/FormBildausschnitt.h"
#include "frame/HelpViewer.h"
#include "frame/OstraneForm.h"
#include "frame/PictureExportLogic.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/qt/PrintTarget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSlider>

#include <new>

namespace {

// Starts from the default palette so that entries missing in the image's colour table keep a
// defined colour: a table of 250 entries leaves 250..255 as the mark colours. The alpha byte is
// forced to opaque, and entries past 256 are ignored.
TPalette PaletteOf(const QImage& image)
{
    TPalette p = DefaultPalette();
    const QList<QRgb> table = image.colorTable();
    for (qsizetype i = 0; i < table.size() && i < 256; ++i)
        p[static_cast<size_t>(i)] = 0xFF000000u | table[i];
    return p;
}

// A positive picture takes a lot of ink: only Yes prints it.
bool InkQuestion(TFormBildausschnitt& w)
{
    if (w.Bild->ShowPositive != 1)
        return true;
    return kp::AskYesNo(" Do you want to print a positive image ?? You will need a lot of ink!", "Print");
}

// Shared by both bad_alloc handlers of the whole-image export: the one around reading and
// rotating, and the one around writing.
const char* const MemoryText =
    " can not allocate memory in : \n  void __fastcall TFormBildausschnitt::WriteBMPFilewholeimage1Click(TObject "
    "*Sender) \n save a smaler part of the image as .st7 file and try with that file again \n";

// Without pages, from and to stay untouched. With pages they change only if the user picks a page
// range; otherwise the caller's values stand.
bool DefaultPrintDialog(QWidget* owner, QPrinter& printer, bool pages, int& from, int& to)
{
    QPrintDialog d(&printer, owner);
    if (pages) {
        // The dialog counts pages from 1; bands count from 0.
        d.setOption(QAbstractPrintDialog::PrintPageRange, true);
        d.setMinMax(1, 1000000);
        d.setFromTo(from + 1, std::min(to, 1000000));
    }
    if (d.exec() != QDialog::Accepted)
        return false;
    if (pages && d.printRange() == QAbstractPrintDialog::PageRange) {
        // Only from is shifted to count from 0; to keeps the dialog's number. Pages 3 to 5 give
        // from = 2 and to = 5.
        from = d.fromPage() - 1;
        to = d.toPage();
    }
    return true;
}

bool DefaultPrinterSetupDialog(QWidget* owner, QPrinter& printer)
{
    QPageSetupDialog d(&printer, owner);
    return d.exec() == QDialog::Accepted;
}

// The image window's commands run from the frame's menus: its dialogs are the
// frame's, as its boxes are, and the frame outlives them.
QWidget* DialogOwner(TFormBildausschnitt& w)
{
    return w.window();
}

} // namespace

std::function<bool(QWidget*, QPrinter&, bool, int&, int&)> RunPrintDialog = DefaultPrintDialog;
std::function<bool(QWidget*, QPrinter&)> RunPrinterSetupDialog = DefaultPrinterSetupDialog;

// Created on the first call and kept until the program ends, so what the setup dialog changes is
// still set when a later print command uses the same object.
QPrinter& Printer()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

void BMPspeichern1Click(TFormBildausschnitt& w)
{
    TWindowOutput* out = WindowOutput(w);
    std::string name;
    if (!out || !kp::dialogs().SaveDialog(out->SaveDialog1, name) || name.empty())
        return;
    if (RefuseOpenTarget(name, OpenImageFiles(out->Frame)))
        return;
    const QImage& b = w.FinishDisplayBitmap();
    // The stride is passed apart from the width because QImage can pad its rows: 1001 pixels of 8
    // bits usually occupy 1004 bytes.
    const kp::TWriteResult saved =
        WriteBmp8(name, b.constBits(), b.width(), b.height(), static_cast<int>(b.bytesPerLine()), PaletteOf(b));
    if (!saved)
        kp::ShowMessage(saved.Message(" Error, can not save to BMP file"));
}

void CopyBitmap1Click(TFormBildausschnitt& w)
{
    QGuiApplication::clipboard()->setImage(w.FinishDisplayBitmap());
}

void Button1Click(TFormBildausschnitt& w, QPrinter& printer, QPainter& painter)
{
    const QImage& b = w.FinishDisplayBitmap();
    // The printable area in device pixels at the printer's own resolution. Only its size is used,
    // and PageRect places the bitmap inside it.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const TRect r = PageRect(page.width(), page.height(), b.width(), b.height());
    painter.drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), b);
}

void Bildschirmdrucken1Click(TFormBildausschnitt& w)
{
    if (!InkQuestion(w))
        return;
    int from = 0, to = 0;
    QPrinter& printer = Printer();
    if (!RunPrintDialog(DialogOwner(w), printer, false, from, to))
        return;
    // Asked after the dialog, where the output is chosen, and before painter.begin, which starts
    // the print job.
    if (kp::RefusePrintFile(printer))
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        kp::ShowMessage(" Can not print, the printer can not be started ");
        return;
    }
    Button1Click(w, printer, painter);
    painter.end();
}

void Drucken_AllesClick(TFormBildausschnitt& w)
{
    // Printing scrolls the window, so the first line shown is kept here and restored after the
    // last band.
    const int remembered = w.Bild->FirstLine;
    if (!InkQuestion(w))
        return;
    kp::ShowMessage(" The hole File is printed, on many pages ");
    // These bounds hold if the user picks no page range in the dialog.
    int from = 0, to = 10000;
    QPrinter& printer = Printer();
    if (!RunPrintDialog(DialogOwner(w), printer, true, from, to))
        return;
    if (kp::RefusePrintFile(printer))
        return;
    const std::vector<int> bands = PrintBandPlan(from, to, w.Geometry.Height, w.ImageHeight());
    QPainter painter;
    if (!painter.begin(&printer)) {
        kp::ShowMessage(" Can not print, the printer can not be started ");
        return;
    }
    for (size_t i = 0; i < bands.size(); ++i) {
        // A new page only between bands: no empty page at the end.
        if (i > 0)
            printer.newPage();
        // Button1Click draws whatever band the window shows, so the window has to be moved first.
        w.GotoLine(bands[i]);
        Button1Click(w, printer, painter);
    }
    painter.end();
    w.GotoLine(remembered);
}

void PrintSetup1Click(TFormBildausschnitt& w)
{
    RunPrinterSetupDialog(DialogOwner(w), Printer());
}

void WriteBMPFilewholeimage1Click(TFormBildausschnitt& w)
{
    TWindowOutput* out = WindowOutput(w);
    if (!out)
        return;
    std::string name;
    if (!kp::dialogs().SaveDialog(out->SaveDialog6, name) || name.empty())
        return;
    // Remembered before the checks below, so the next dialog starts from this name and folder even
    // if this export is refused.
    out->SaveDialog6.fileName = kp::ExtractFileName(name);
    out->SaveDialog6.initialDir = kp::ExtractFileDir(name);
    const std::string ext = kp::ExtractFileExt(name);
    if (ext != ".bmp" && ext != ".jpg") {
        kp::ShowMessage(" Unknown file format " + ext + "?? , must be  \"bmp\" or  \"jpg\"  ");
        return;
    }
    if (RefuseOpenTarget(name, OpenImageFiles(out->Frame)))
        return;
    const bool jpeg = ext == ".jpg";
    const int H = w.ImageHeight(), W0 = w.ImageWidth();

    TCropForm1& crop = CropForm1(out->Frame);
    // The crop form starts from the part last accepted in this window; the screen and mark
    // rectangles are handed over as further selections.
    crop.EditRect = w.CropRect;
    crop.ImageSelRect = w.CropRect;
    crop.ScreenRect = ScreenRectOf(w.Bild->FirstLine, w.DisplayBitmap.width(), w.DisplayBitmap.height());
    crop.ScreenSelRect = ScreenSelRectOf(w.Bild->FirstLine, w.Mark.GetRect(), w.Mark.IsTooSmall(10), crop.ScreenRect);
    crop.ShowCharonOptions(false);
    crop.Label10->setVisible(false);
    crop.TrackBar1->setVisible(jpeg);
    crop.ShowRotate = 1;
    crop.SetImageWidth(W0);
    crop.SetImageHeight(H);
    if (crop.ShowModal() != kp::mrOk)
        return;
    const TRect part = crop.EditRect;
    // Kept once the dialog is accepted, even if the size is refused below, so the next export
    // offers the same part again.
    w.CropRect = part;
    const int rotate = crop.Rotate;
    const int quality = crop.TrackBar1->value();
    // A quarter turn swaps the sides: a part 300 wide and 200 high becomes a picture 200 wide and
    // 300 high. The size check and both writers need these final sizes, while RotateClockwise
    // takes the unrotated ones.
    const int pw = rotate ? part.Height() : part.Width();
    const int ph = rotate ? part.Width() : part.Height();
    const std::string refusal = ExportRefusal(jpeg ? TPictureKind::Jpeg : TPictureKind::Bmp, pw, ph);
    if (!refusal.empty()) {
        kp::ShowMessage(refusal);
        return;
    }

    std::vector<uint8_t> picture;
    TExportRead read = TExportRead::Ok;
    try {
        // Built from the frame's shared background and range plus this window's positive setting,
        // so the export follows the current display settings.
        const TExportLut lut(out->Frame.DisplayRange.Background, out->Frame.DisplayRange.Range,
                             w.Bild->ShowPositive != 0);
        read = ReadExportPicture(*w.Bild, part, lut, picture);
        if (read == TExportRead::Ok && rotate)
            picture = RotateClockwise(picture, part.Width(), part.Height());
    } catch (const std::bad_alloc&) {
        kp::ShowMessage(MemoryText);
        return;
    }
    if (read == TExportRead::NoFile) {
        kp::ShowMessage("Can not open image file ");
        return;
    }
    const TPalette palette = PaletteOf(w.DisplayBitmap);
    kp::TWriteResult saved;
    try {
        if (read == TExportRead::Ok && !jpeg) {
            // The rows of picture are packed without padding, so the stride equals the width pw,
            // unlike in the display bitmap's save.
            saved = WriteBmp8(name, picture.data(), pw, ph, pw, palette);
        } else if (read == TExportRead::Ok) {
            std::string error;
            saved = WriteJpeg(name, picture, pw, ph, palette, quality, error);
        }
    } catch (const std::bad_alloc&) {
        kp::ShowMessage(MemoryText);
        return;
    }
    if (!saved)
        kp::ShowMessage(saved.Message(jpeg ? " Error, can not save to JPG file" : " Error, can not save to BMP file"));
    if (saved)
        ShowHelpPopup(&w, "Bitmap saved in File" + name);
}
