// The image window's star marks on its display picture and its built-in test
// cases of the plate solution.
#include "frame/StarMarks.h"
#include "frame/MeasureCommands.h"
#include "frame/MenuItems.h"

#include "astrometry/Foto.h"
#include "astrometry/FotoTestCases.h"
#include "astrometry/OneStar.h"
#include "astrometry/ResultListings.h"
#include "astrometry/forms/FormAstrometrie.h"
#include "frame/FormBildausschnitt.h"
#include "frame/ImageView.h"
#include "frame/MarkLogic.h"
#include "frame/OstraneForm.h"
#include "measure/MesureStars.h"
#include "platform/HandlerGuard.h"
#include "platform/qt/Latin1.h"

#include <QAction>
#include <QCheckBox>

#include <array>

namespace {

// The display picture as a canvas with the pen of one colour.
TIndexCanvas PictureCanvas(QImage& picture, uint32_t colour)
{
    std::array<uint32_t, 256> palette{};
    const QList<QRgb> table = picture.colorTable();
    for (qsizetype i = 0; i < table.size() && i < 256; ++i)
        palette[static_cast<size_t>(i)] = table[i];
    TIndexCanvas c;
    c.Bits = picture.bits();
    c.Stride = picture.bytesPerLine();
    c.Width = picture.width();
    c.Height = picture.height();
    c.Pen = MarkIndex(colour, palette.data());
    return c;
}

// A position rounded to a whole pixel: above one half up, one half and less down.
int MarkPixel(long double v)
{
    return static_cast<int>(RoundToDecimals(v, 0));
}

} // namespace

void ConnectStarMarks(TFormBildausschnitt& w, TOstraneForm& frame)
{
    (void)frame;
    WireWindowCommands(
        w, {
               {"MarkReferenceStarsatfoundposition1", &TFormBildausschnitt::MarkReferenceStarsatfoundposition1Click},
               {"MarkPosReferenceStarsshouldbe1", &TFormBildausschnitt::MarkPosReferenceStarsshouldbe1Click},
               // Hidden items: enabled and connected, still out of sight.
               {"CalculateTestValues1", &TFormBildausschnitt::CalculateTestValues1Click},
               {"CalculateTestValuesCCD1", &TFormBildausschnitt::CalculateTestValuesCCD1Click},
           });
}

void TFormBildausschnitt::DrawCross(int x, int y, int size, uint32_t colour)
{
    if (DisplayBitmap.format() != QImage::Format_Indexed8)
        return;
    // Marks are part of the picture: no later mapping may cover them.
    TIndexCanvas c = PictureCanvas(FinishDisplayBitmap(), colour);
    DrawCrossOn(c, x, y - Bild->FirstLine, size);
    Image1->update();
}

void TFormBildausschnitt::DrawMark(int x, int y)
{
    DrawCross(x, y, 15, 255);
}

void TFormBildausschnitt::DrawBox(int x, int y, int s, uint32_t colour)
{
    if (DisplayBitmap.format() != QImage::Format_Indexed8)
        return;
    // Marks are part of the picture: no later mapping may cover them.
    TIndexCanvas c = PictureCanvas(FinishDisplayBitmap(), colour);
    DrawBoxOn(c, x, y - Bild->FirstLine, s);
    Image1->update();
}

namespace {

// Within the shown band: columns 0 .. its width, lines FirstLine .. FirstLine + its height, edges included.
bool InBand(long double x, long double y, int first, int width, int height)
{
    return x >= 0 && x <= width && y >= first && y <= static_cast<long double>(first) + height;
}

} // namespace

void TFormBildausschnitt::MarkRefStarsFound()
{
    const int first = Bild->FirstLine;
    for (const TOutputEntry& entry : Foto->Stars->OutputList) {
        const TAStarOutput& s = *entry.Star;
        long double xp = s.XP, yp = s.YP;
        // The centre entry carries no pixel of its own: it stands for the plate centre.
        if (entry.Name == "Center") {
            xp = Foto->Width / 2;
            yp = Foto->Height / 2;
        }
        const long double x = RoundToDecimals(xp, 0), y = RoundToDecimals(yp, 0);
        if (!InBand(x, y, first, Geometry.Width, Geometry.Height))
            continue;
        DrawCross(static_cast<int>(x), static_cast<int>(y), MarkSize(s.MagCalc), s.Kind != 0 ? 255u : 0x8000u);
    }
}

void TFormBildausschnitt::MarkRefStarsShouldBe()
{
    const int first = Bild->FirstLine;
    const TEquatorOfDate date = ScanEquator(Bild->FileInfo);
    for (const TStarEntry& entry : Foto->Stars->StarList) {
        const TAStar& s = *entry.Star;
        long double X = 0, Y = 0;
        if (CatalogueSkyToPixel(*OneStar, date, s.RA, s.Dec, X, Y) != 1)
            continue;
        if (!InBand(X, Y, first, Geometry.Width, Geometry.Height))
            continue;
        DrawBox(MarkPixel(X), MarkPixel(Y), MarkSize(s.MagGSC), 0xFF0000u);
    }
}

void TFormBildausschnitt::MarkReferenceStarsatfoundposition1Click()
{
    // The magnifier's restore would paint over the marks.
    if (CheckBox1->isChecked() && CurZoom)
        CurZoom->Hide();
    MarkRefStarsFound();
}

void TFormBildausschnitt::MarkPosReferenceStarsshouldbe1Click()
{
    if (CheckBox1->isChecked() && CurZoom)
        CurZoom->Hide();
    MarkRefStarsShouldBe();
}

namespace {

// What both test commands do with their solution: report rows, listing, results window.
void ShowTestSolution(TFoto& foto, TReportList* rows, TFormAstrometrie* results, const std::string& imageFile)
{
    if (rows)
        AssignToReportList(foto, *rows, imageFile);
    AssignResultsToStringListResults(foto);
    if (results)
        ShowAstrometryResults(*results, foto, imageFile, true);
}

} // namespace

// The test plates are solved with a measurer of their own too: the window's
// keeps the zero point of its own solution.
void TFormBildausschnitt::CalculateTestValues1Click()
{
    TakeStarListLimit(*this);
    const std::unique_ptr<TFoto> plate = TestPlate(*Foto);
    TMesureStars measurer;
    SolveTestValues(*plate, &measurer);
    ShowTestSolution(*plate, ReportRows, frame_->FormAstrometrie, Bild->FileInfo.GetFileName());
}

void TFormBildausschnitt::CalculateTestValuesCCD1Click()
{
    LoadSetRefPending = 0;
    TakeStarListLimit(*this);
    const std::unique_ptr<TFoto> plate = TestPlate(*Foto);
    TMesureStars measurer;
    SolveTestValuesCCD(*plate, &measurer);
    ShowTestSolution(*plate, ReportRows, frame_->FormAstrometrie, Bild->FileInfo.GetFileName());
}
