// The image window's output: the band on paper, on the clipboard and in a BMP
// file; the whole image on many pages; the whole image or a part of it as an
// 8-bit BMP or a JPEG picture rendered with the display's mapping.
#pragma once
#include <functional>

class QPrinter;
class QWidget;
class TFormBildausschnitt;

// The program's printer, chosen by "Print Setup...".
QPrinter& Printer();
// The print dialogs; tests replace them. owner: the window the dialog belongs
// to. pages: the dialog of "Print (all)", which sets from and to (bands
// counted from 0). False: cancelled.
extern std::function<bool(QWidget* owner, QPrinter& printer, bool pages, int& from, int& to)> RunPrintDialog;
extern std::function<bool(QWidget* owner, QPrinter& printer)> RunPrinterSetupDialog;

void BMPspeichern1Click(TFormBildausschnitt& w);
void WriteBMPFilewholeimage1Click(TFormBildausschnitt& w);
void Bildschirmdrucken1Click(TFormBildausschnitt& w);
void Drucken_AllesClick(TFormBildausschnitt& w);
void PrintSetup1Click(TFormBildausschnitt& w);
void CopyBitmap1Click(TFormBildausschnitt& w);
// Draws the band on the current page of a printer that is printing.
void Button1Click(TFormBildausschnitt& w, QPrinter& printer, class QPainter& painter);
