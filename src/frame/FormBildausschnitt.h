// The image window: an MDI child that shows one opened image. It keeps one band
// of lines as tall as its display area, reads that band from the file at every
// scroll and renders it through the shared display background and range into
// an 8-bit picture whose palette comes from bin/grau_mark.bmp.
//
// Lines from 0 at the first row of the file; the band's first line is
// Bild->FirstLine; band row r, column c is Bild->Pixels[r * W + c].
#pragma once
#include "files/BildN.h"
#include "frame/DisplayLogic.h"
#include "frame/ImageCursor.h"
#include "astrometry/OneStar.h"
#include "astrometry/ReportRows.h"
#include "platform/EditConfirm.h"

#include <QImage>
#include <QMdiSubWindow>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class GSCStar2;
class TAcessTycho;
class TFoto;
class TImageView;
class TIndexGSC;
class TMesureStars;
class TSearchGSC_ASC_Files;
class TUData;
class TOstraneForm;
struct TSettAstromVar;
class TUpDown;

class TFormBildausschnitt : public QMdiSubWindow {
    Q_OBJECT
public:
    // The window starts as a copy of the frame's loader image.
    explicit TFormBildausschnitt(TOstraneForm* owner);
    ~TFormBildausschnitt() override;

    // --- Controls ---
    QWidget* Panel1;
    QLabel* Label_Position;
    QLineEdit* Edit1;
    TUpDown* UpDown1;
    QLabel* Label5;
    QLineEdit* Edit2;
    TUpDown* UpDown2;
    QLabel* Label3;
    QLineEdit* Edit3;
    QLabel* Label4;
    QLineEdit* Edit4;
    QPushButton* BitBtn1;
    QLabel* Label12;
    QCheckBox* CheckBox1;
    QPushButton* ButtonLoadSetRef;
    QPushButton* Button1;
    QLabel* Label11;
    QLabel* Label13;
    QLabel* Label8;
    QLabel* Label6;
    QLabel* Label9;
    QLabel* Label7;
    QLabel* Label10;
    QLabel* Label15;
    QLabel* Label16;
    QLabel* Label14;
    QLabel* Label17;
    QLabel* Label1;
    QLabel* Label2;
    QScrollArea* ScrollBox1;
    TImageView* Image1;
    // The window's main menu (merged into the frame's menu bar) and its pop-ups.
    std::vector<QMenu*> MainMenu1;
    QMenu* PopupMenu1;
    QMenu* PopupMenu2;
    QMenu* PopupMenu3;
    QMenu* PopupMenu4;
    QAction* Positiv1;
    QAction* Negativ1;
    QAction* Background1;
    QAction* Range1;
    QAction* GeheZuPixel1;
    QAction* Pos11;
    QAction* Ende1;
    QAction* up1;
    QAction* down1;

    // --- Fields ---
    // 8-bit, the palette of bin/grau_mark.bmp: the rendered band, shown in Image1.
    // Columns off screen are mapped when first shown: read it whole, or draw
    // into it, through FinishDisplayBitmap().
    QImage DisplayBitmap;
    std::vector<TFormBildausschnitt*>* OpenWindows = nullptr; // the frame's; not owned
    std::vector<TFormBildausschnitt*>* ImageList = nullptr;   // the frame's; not owned
    std::unique_ptr<TBildN> Bild;
    int ClickX = 0;
    int ClickY = 0;
    std::unique_ptr<EditConfirm> Confirm;
    std::unique_ptr<TSettAstromVar> SettAstromVar; // attached to the settings form while it is the current one
    long double ShiftX = 0;
    long double ShiftY = 0;
    int CatalogStarNumber = 0;
    std::string GuidePath;
    int SavedFirstLine = 0;
    int CreatedByFrame = 0;
    int LoadSetRefPending = 1;
    Qt::KeyboardModifiers KeyShift;
    TRect CropRect;
    int RaDecFromRefStarCount = 0;

    // --- Measuring side: owned by the window, made at creation ---
    std::unique_ptr<TFoto> Foto;                 // plate solution
    std::unique_ptr<TMesureStars> MesureStars;   // star measurer
    std::unique_ptr<TAcessTycho> Tycho;          // Tycho reader
    std::vector<unsigned char> TychoRecord;      // 84 bytes the Tycho look-up fills
    std::unique_ptr<TSearchGSC_ASC_Files> SearchGSC; // region-file finder
    std::unique_ptr<TUData> UData;               // USNO-A reader
    std::unique_ptr<TIndexGSC> IndexGSC;         // GSC region index (made after FormCreate)
    std::unique_ptr<GSCStar2> GscStar2;          // GSC region reader (made after FormCreate)
    TReportList* ReportRows = nullptr;           // the frame's report list; not owned

    // --- Measuring at the cursor, identify and delete, centre and time, Calculate Positions (MeasureCommands.cpp) ---
    // Hands the band and the measuring settings to MesureStars.
    void PrepareMesure();
    // Ref != 0: a reference star from a typed GSC number; SetXY != 0: the user may correct the position.
    void MessureAndAddObjectFromGSC(int Ref, int SetXY);
    void MessureAndAddObject(int Ref);
    // Offers once to write the one-star model's image centre into the header.
    void SetRaDecFromRefStar();
    void CalculatePositions1Click();
    // The reference-star branch of MessureAndAddObjectFromGSC (Ref != 0): the star
    // measured at X (column), Y (image line) with intensity I. Body: GscReferenceBranch.cpp.
    void MessureAndAddGSCRefStar(long double X, long double Y, long double I);
    void Centroid1Click();
    void Centroid2Click();
    void Background2Click();
    void AddObjecttomesure1Click();
    void AddObjecttomesureinputxy1Click();
    void AddRefStarRaDec(int kind);
    void AddReferenceStar1Click();
    // Lets the user correct a position: X a column, Y an image line.
    void InputXY(long double& X, long double& Y);
    void IdentifyRefStar1Click();
    void DeleteObject1Click();
    long double SecondsFromRA(long double line, long double column);
    void Time1Click();
    void Center1Click();
    void corrathmosph1Click();

    // --- Star marks and built-in test cases (StarMarks.cpp) ---
    // x: column, y: image line; colours 0x00BBGGRR (255 red, 0x8000 green, 0xFF0000 blue).
    void DrawCross(int x, int y, int size, uint32_t colour);
    void DrawMark(int x, int y);
    void DrawBox(int x, int y, int s, uint32_t colour);
    void MarkRefStarsFound();
    void MarkRefStarsShouldBe();
    void MarkReferenceStarsatfoundposition1Click();
    void MarkPosReferenceStarsshouldbe1Click();
    void CalculateTestValues1Click();
    void CalculateTestValuesCCD1Click();

    // --- Catalogue reference stars and stars by number (CatalogueCommands.cpp) ---
    void AddallGSCStarsasReferenceStars1Click();
    void AddUSNOStarsasReferenceStars1Click();
    // Star Nr of the loaded GSC region: -1 end of region, 0 skipped, 1 measured.
    int MesureGSCStar(int Nr);
    // The i-th USNO-A star read: 0 skipped, 1 measured.
    int MesureUSNOStar(int i);
    // r: line within the loaded band, x: column.
    void MesureCatalogStar(const std::string& name, long double r, long double x);
    void AddallGSCStars1Click();
    void AddReferenceStarGSCNr1Click();
    void FindGSCStar1Click();
    void Test1Click();
    // The typed GSC star as a reference star at the measured X (column), Y (image line), intensity I.
    void AddGSCReferenceStarAt(long double X, long double Y, long double I);

    // --- Settings, reference-star files and list commands (SettingsCommands.cpp) ---
    void Settings1Click();
    void SameSettingsaslastimage1Click();
    void AssignSettingstoallimages1Click();
    void SettingstoDefault1Click();
    void Settingstofile1Click();
    void Referencestarstofile1Click();
    void Settingsfromfile1Click();
    void Referencestarsfromfile1Click();
    void SettingsandReferencestars1Click();
    // Offers the settings and reference stars beside the image, once.
    void ButtonLoadSetRefClick();
    void Deletereferencestarswitherrors101Click();
    void Deletereferencestarswithmagerrors1Click();
    void DeleteallReferenceStars1Click();
    void DeletePlateConstants1Click();
    void ResetFoto1Click();
    void DeleteRefstarsallObjectsandplateconstants1Click();
    void MesureReferenceStarsagain1Click();
    void ComparePositions1Click();
    void ViewReferenceStars1Click();
    void ViewReferenceStars2Click();
    void GSCFilesinthecash1Click();
    void GSCACTFilesinthecashgsa1Click();

    // --- Guide link (GuideLink.cpp) ---
    // Shows and marks the position Guide points at (its slew.dat).
    void GoToPosOfGuide1Click();
    void GotothepositionofGuide1Click();
    // Hands the star at the click to Guide (its slew_out.dat).
    void SlewGuidetothispos1Click();
    void ReferenceToGuide1Click();
    void StartCharon1Click();

    // --- Cursor read-out, selection and window commands (ImageCursor.cpp) ---
    Tmark Mark;
    std::unique_ptr<TCurZoom> CurZoom;
    TCursorOverlay* CursorOverlay = nullptr;
    std::unique_ptr<TOneStar> OneStar; // from the header at creation
    void Image1MouseMove(Qt::MouseButtons buttons, int x, int y);
    void Image1MouseDown(Qt::MouseButton button, int x, int y);
    void PopupMenu1Popup();
    void CheckBox1Click();
    void up2Click();
    void down2Click();
    void left2Click();
    void right2Click();
    void CopyPartinBitmap1Click();
    void AddallImagestoImageList1Click();
    void ViewImageList1Click();
    void Blink1Click();
    void clear1Click();
    void SaveFileInfo1Click();
    void Opent7tInfo1Click();
    void Zoom1Click();
    void Werte1Click();
    void Chart31Click();
    void Help1Click();
    void Help2Click();
    void Help3Click();
    void Help4Click();
    void Help5Click();
    // The selected part of the display picture; null when the selection is
    // too small; throws when it has no size (dragged leftwards or upwards).
    QImage SelectedPart();
    // DisplayBitmap with every column mapped.
    QImage& FinishDisplayBitmap();

    TBandGeometry Geometry;

    // --- Operations ---
    void FormActivate();
    void BitBtn1Click();
    void FormPaint();
    void GotoLine(int line);
    void LoadBand(int line);
    void SynchronImageList(int line);
    void GotoLineSynchron(int line);
    void UpDown1Click();
    void UpDown2Click();
    void Pos11Click();
    void Ende1Click();
    void up1Click();
    void down1Click();
    void GeheZuPixel1Click();
    void Edit3Change();
    void Edit4Change();
    void Positiv1Click();
    void Negativ1Click();
    void Background1Click();
    void Range1Click();
    // Closing: leaves the frame's list, asks whether to save the header, empties
    // the image list while the program runs on, restarts the window-list timer.
    // Runs once; the frame runs it for every window when the program ends.
    void Teardown();

    int ImageWidth() const;
    int ImageHeight() const;
    // False when creation could not reserve the band (the reason was shown):
    // the window must not be shown.
    bool Created() const { return created_; }
    // A window that will not open after all lets go of what it joined as the
    // last step of its making (the settings form); the frame undoes its own
    // registrations.
    void Withdraw();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FormCreate();
    void BuildPanel();
    void BuildMenus();
    // Reads the band at first; false (after the message) when nothing usable
    // was read. repaint: the caller maps the new band when this returns true.
    bool ReadBand(int first, bool repaint);
    void MapColumns(int from, int to);
    int64_t BandCount() const;
    void ConnectCursor();
    // Before every rendering: the magnifier and the outline leave the display.
    void BandRendered();

    TOstraneForm* frame_;
    TGreyLut lut_;
    TColumnMap mapped_; // of DisplayBitmap, from the band of the last FormPaint
    int mappedRows_ = 0;
    const uchar* mappedBits_ = nullptr; // DisplayBitmap's pixels when they were mapped
    TPalette palette_{};
    bool tornDown_ = false;
    bool created_ = false;
    bool settingsJoined_ = false;
    TSettAstromVar* settingsBefore_ = nullptr; // attached before this window joined, not owned
};
