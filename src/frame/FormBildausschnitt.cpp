/*
 * Implements an MDI child window that shows one image as a band of consecutive lines. A navigation
 * command picks a first line, stores it in Bild->FirstLine, lets ReadBand load the pixels and then
 * calls FormPaint, which maps the visible columns through a grey-level table into DisplayBitmap;
 * further columns are mapped by MapColumns when needed. The background and range used for drawing
 * sit in frame_->DisplayRange, which the windows share, so a window writes its own values there
 * before it redraws. Windows in ImageList are moved together to the same place on the sky.
 * Construction has to build the panel and menus before FormCreate, which fills them, and Teardown
 * detaches the window from the frame on closing.
 */
#include "frame/FormBildausschnitt.h"

#include "astrometry/Foto.h"
#include "astrometry/forms/FormSettAstrom.h"
#include "catalogues/AcessTycho.h"
#include "catalogues/GSCStar2.h"
#include "catalogues/IndexGSC.h"
#include "catalogues/SearchGSC_ASC_Files.h"
#include "catalogues/UData.h"
#include "frame/CatalogueCommands.h"
#include "frame/DerivedFileCommands.h"
#include "frame/FileInfoForm.h"
#include "frame/GuideLink.h"
#include "frame/ImageView.h"
#include "frame/MeasureCommands.h"
#include "frame/MenuItems.h"
#include "frame/OstraneForm.h"
#include "frame/RangeLogic.h"
#include "frame/ReportCommands.h"
#include "frame/ScrollLogic.h"
#include "frame/SettingsCommands.h"
#include "frame/StarMarks.h"
#include "frame/UpDown.h"
#include "measure/MesureStars.h"
#include "platform/Dialogs.h"
#include "platform/HandlerGuard.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"
#include "platform/qt/LineEditControl.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A null layout leaves the label as an unplaced child of parent, which is how Label1 and Label2
// are made. The parent owns the label in both cases. Without a hint neither the tool tip nor the
// status tip is set.
QLabel* MakeLabel(QWidget* parent, QLayout* layout, const char* name, const char* text, const char* hint = nullptr)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    if (hint) {
        l->setToolTip(QString::fromLatin1(hint));
        l->setStatusTip(QString::fromLatin1(hint));
    }
    if (layout)
        layout->addWidget(l);
    return l;
}

// Unlike MakeLabel, this needs a layout, because it is used without a check. The start text is set
// before the caller can connect a signal, so it triggers no change handler.
QLineEdit* MakeEdit(QWidget* parent, QLayout* layout, const char* name, const char* text, int width, const char* hint)
{
    auto* e = new QLineEdit(QString::fromLatin1(text), parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedWidth(width);
    e->setToolTip(QString::fromLatin1(hint));
    e->setStatusTip(QString::fromLatin1(hint));
    layout->addWidget(e);
    return e;
}

// Items start disabled unless the caller asks otherwise, so an item without a handler cannot be
// chosen. The menu owns the returned action, and the object name is the handle by which it can be
// looked up later.
QAction* Item(QMenu* menu, const char* name, const char* caption, bool enabled = false, bool visible = true)
{
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    a->setEnabled(enabled);
    a->setVisible(visible);
    return a;
}

// The menu and the action that stands for it in the parent menu get the same name, so a lookup by
// name works for either type.
QMenu* SubMenu(QMenu* menu, const char* name, const char* caption)
{
    QMenu* m = menu->addMenu(QString::fromLatin1(caption));
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

// The menu is owned by parent but is not put into a menu bar here. The main menus are collected in
// MainMenu1, the context menus are kept in their own members.
QMenu* TopMenu(QWidget* parent, const char* name, const char* caption)
{
    auto* m = new QMenu(QString::fromLatin1(caption), parent);
    m->setObjectName(QString::fromLatin1(name));
    return m;
}

// Runs a handler behind the guard, for the connections below.
template <class F> auto Handler(F f)
{
    // The callable is captured by value, so the copy lives as long as the connection that holds
    // it. The returned lambda takes no parameters, which lets Qt drop signal arguments such as the
    // text of textChanged or the checked flag of clicked.
    return [f] { kp::Guarded(f); };
}

} // namespace

// BuildPanel and BuildMenus come first because FormCreate writes into Edit3 and Edit4 and sizes
// Image1. If FormCreate refuses the image, created_ stays false and the constructor returns early:
// the window then has its widgets, but no catalogue objects, no command connections and no place
// in the settings form.
TFormBildausschnitt::TFormBildausschnitt(TOstraneForm* owner) : QMdiSubWindow(nullptr), frame_(owner)
{
    setObjectName("FormBildausschnitt");
    setWindowTitle("Image");
    // An accepted close deletes this object, so whatever needs the members at closing time has to
    // run in closeEvent before the base class handles the event.
    setAttribute(Qt::WA_DeleteOnClose);
    BuildPanel();
    BuildMenus();
    created_ = FormCreate();
    if (!created_)
        return;
    IndexGSC = std::make_unique<TIndexGSC>();
    GscStar2 = std::make_unique<GSCStar2>();
    KeyShift = Qt::NoModifier;
    ConnectCursor();
    ConnectOutputCommands(*this, *frame_);
    ConnectFileInfoWindowCommands(*this, *frame_);
    ConnectReportCommand(*this, *frame_);
    ConnectMeasureCommands(*this, *frame_);
    ConnectStarMarks(*this, *frame_);
    ConnectCatalogueCommands(*this, *frame_);
    ConnectSettingsCommands(*this, *frame_);
    ConnectGuideCommands(*this, *frame_);
    // Last, after every step that can refuse the image or throw: only a
    // window that is made joins the settings form, and the frame withdraws
    // it again if the window then fails to open.
    if (frame_->FormSettAstrom) {
        // The returned state is kept because Withdraw has to hand it back to undo this step;
        // settingsJoined_ records that there is something to undo.
        settingsBefore_ = AttachNewImageSettings(*frame_->FormSettAstrom, *SettAstromVar);
        settingsJoined_ = true;
    }
}

// Destroying the unique_ptr members needs their complete types, which the includes above supply.
// The destructor does not call Teardown; that is done from closeEvent.
TFormBildausschnitt::~TFormBildausschnitt() = default;

// Widgets stand in the row in the order in which they are added to the layout, so moving a block
// moves it on screen. The signals are connected at the end, once the widgets they use exist.
void TFormBildausschnitt::BuildPanel()
{
    auto* body = new QWidget(this);
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // The two captions that the panel covers.
    Label1 = MakeLabel(body, nullptr, "Label1", "Background");
    Label2 = MakeLabel(body, nullptr, "Label2", "Range");
    Label1->hide();
    Label2->hide();

    Panel1 = new QWidget(body);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(41);
    auto* h = new QHBoxLayout(Panel1);
    h->setContentsMargins(4, 2, 4, 2);
    h->setSpacing(4);
    Label_Position = MakeLabel(Panel1, h, "Label_Position", "Pos*100");
    Edit1 = MakeEdit(Panel1, h, "Edit1", "0", 56, "Position (*100)");
    UpDown1 = new TUpDown(Edit1, 0, 32000, 0, Panel1);
    UpDown1->setObjectName("UpDown1");
    UpDown1->setToolTip("Use  this buttons to scroll in the image");
    h->addWidget(UpDown1);
    Label5 = MakeLabel(Panel1, h, "Label5", "I");
    Edit2 = MakeEdit(Panel1, h, "Edit2", "1", 24, "Increment, (*100)");
    UpDown2 = new TUpDown(Edit2, 1, 5, 1, Panel1);
    UpDown2->setObjectName("UpDown2");
    UpDown2->setToolTip("Use this buttons to change the increment when scrolling in the image");
    h->addWidget(UpDown2);
    Label3 = MakeLabel(Panel1, h, "Label3", "Bg");
    Edit3 = MakeEdit(Panel1, h, "Edit3", "200", 60, "Fill in the background");
    Label4 = MakeLabel(Panel1, h, "Label4", "Range");
    Edit4 = MakeEdit(Panel1, h, "Edit4", "512", 60, "Fill in the range");
    BitBtn1 = new QPushButton("update", Panel1);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setToolTip("Update screen");
    h->addWidget(BitBtn1);
    Label12 = MakeLabel(Panel1, h, "Label12", "update");
    CheckBox1 = new QCheckBox("X-Hairs", Panel1);
    CheckBox1->setObjectName("CheckBox1");
    h->addWidget(CheckBox1);
    ButtonLoadSetRef = new QPushButton("load", Panel1);
    ButtonLoadSetRef->setObjectName("ButtonLoadSetRef");
    ButtonLoadSetRef->setToolTip("Load settings and reference stars");
    ButtonLoadSetRef->setEnabled(false);
    h->addWidget(ButtonLoadSetRef);
    // Created hidden and not added to the layout, so it takes no room in the row.
    Button1 = new QPushButton("  ", Panel1);
    Button1->setObjectName("Button1");
    Button1->hide();
    Label11 = MakeLabel(Panel1, h, "Label11", "=");
    Label13 = MakeLabel(Panel1, h, "Label13", "= ", "Line number");
    Label13->setMinimumWidth(60);
    Label8 = MakeLabel(Panel1, h, "Label8", "X");
    Label6 = MakeLabel(Panel1, h, "Label6", "");
    Label6->setMinimumWidth(40);
    Label9 = MakeLabel(Panel1, h, "Label9", "Y");
    Label7 = MakeLabel(Panel1, h, "Label7", "");
    Label7->setMinimumWidth(50);
    Label10 = MakeLabel(Panel1, h, "Label10", "", "Pixel value");
    Label10->setMinimumWidth(50);
    Label15 = MakeLabel(Panel1, h, "Label15", "", "RA");
    Label16 = MakeLabel(Panel1, h, "Label16", "", "Dec");
    Label14 = MakeLabel(Panel1, h, "Label14", "plate");
    Label14->hide();
    Label17 = MakeLabel(Panel1, h, "Label17", "syncron");
    Label17->hide();
    h->addStretch();
    v->addWidget(Panel1);

    ScrollBox1 = new QScrollArea(body);
    ScrollBox1->setObjectName("ScrollBox1");
    // The scroll area must not resize Image1: FormCreate fixes its size to the band geometry, and
    // the horizontal scroll position is later read as a column number of the picture.
    ScrollBox1->setWidgetResizable(false);
    // The view receives the addresses of DisplayBitmap and palette_, not their contents. Both are
    // filled later by FormCreate, and FormPaint may assign a new image to DisplayBitmap, but the
    // members themselves must stay where they are while the view exists.
    Image1 = new TImageView(&DisplayBitmap, &palette_);
    Image1->setObjectName("Image1");
    Image1->setToolTip("Update the display");
    // Lets the view ask for columns that FormPaint has left unmapped because they were outside the
    // visible part.
    Image1->MapColumns = [this](int from, int to) { MapColumns(from, to); };
    // Image1 was created without a parent; setWidget makes the scroll area its owner.
    ScrollBox1->setWidget(Image1);
    v->addWidget(ScrollBox1, 1);
    setWidget(body);

    // The button direction is ignored, because the handlers read the Position of the control
    // instead.
    UpDown1->OnClick = [this](TUpDown::TUDBtnType) { UpDown1Click(); };
    UpDown2->OnClick = [this](TUpDown::TUDBtnType) { UpDown2Click(); };
    // Connected after the edits got their start texts "200" and "512". Edit3Change and Edit4Change
    // use Confirm and Bild, which do not exist until FormCreate has run, so an earlier connection
    // would dereference null pointers.
    connect(Edit3, &QLineEdit::textChanged, this, Handler([this] { Edit3Change(); }));
    connect(Edit4, &QLineEdit::textChanged, this, Handler([this] { Edit4Change(); }));
    connect(BitBtn1, &QPushButton::clicked, this, Handler([this] { BitBtn1Click(); }));
}

// The items created as enabled are the ones kept in members and connected to this class at the
// end. A new item that is handled here needs the same three things: the enabled flag, a member and
// a connection.
void TFormBildausschnitt::BuildMenus()
{
    // Items whose commands come with their own windows are present and disabled.
    QMenu* file = TopMenu(this, "Datei1", "&File_Image");
    Item(file, "BMPspeichern1", "&Write .bmp File (screen)");
    Item(file, "WriteBMPFilewholeimage1", "Write to .bmp or .jpg File (whole image or part of it)");
    Item(file, "Bildschirmdrucken1", "&Print (screen)");
    Item(file, "Drucken_Alles", "Print (&all)");
    Item(file, "PrintSetup1", "Print &Setup...");
    Item(file, "Opent7tInfo1", "Open t7t Info", false, false);
    Item(file, "SavepartasSt7file1", "Save screen as St7 file", false, false);
    Item(file, "SavepartofscreenasST7file1", "Save part of screen as ST7 file", false, false);
    // N2: a separator wired to Background1Click; a separator is never chosen.
    file->addSeparator()->setObjectName("N2");
    Item(file, "SavepartofimageasST7file1", "Save part of image as .st7 or .fit or .txt file   (or start Charon)");
    Item(file, "TargetisPinPoint1", "Target is PinPoint (mirror image)");
    Item(file, "SliceallimagesfromimageList1", "Slice all images from image List  ");
    Item(file, "Save3xenlargedimage1", "Save 3 x enlarged image");
    Item(file, "Caluclateandsavedarklineformdarkframe1", "Caluclate and save dark line form dark frame");
    Item(file, "Calculateandsaveflatlineformflatframe1", "Calculate and save flat line form flat frame");
    Item(file, "Getadarklinecorrectedimage1", "Get a dark line corrected image");
    Item(file, "Getaflatlinecorrectedimage1", "Get a flat line corrected image");
    Item(file, "Getadarkandflatlinecorrectedimage1", "Get a dark and flat line corrected image");
    Item(file, "SaveFileInfo1", "Save File Info");

    QMenu* setting = TopMenu(this, "EinstellungenBild1", "&Setting Image");
    Positiv1 = Item(setting, "Positiv1", "Positiv", true);
    Negativ1 = Item(setting, "Negativ1", "Negativ", true);
    Background1 = Item(setting, "Background1", "Background", true);
    Range1 = Item(setting, "Range1", "Range", true);

    QMenu* edit = TopMenu(this, "Edit5", "&Edit");
    Item(edit, "CopyBitmap1", "&Copy BMP (all)");
    Item(edit, "CopyPartinBitmap1", "Copy BMP (&Part) ");
    Item(edit, "N9", "Show File Info");
    Item(edit, "ShowFileInfoonlyFits1", "Show File Info - only FITS");

    QMenu* go = TopMenu(this, "GoTo1", "&GoTo_Image");
    GeheZuPixel1 = Item(go, "GeheZuPixel1", "go to &Pixel", true);
    Pos11 = Item(go, "Pos11", "Pos&1", true);
    Ende1 = Item(go, "Ende1", "&End", true);
    up1 = Item(go, "up1", "&up", true);
    down1 = Item(go, "down1", "&down", true);
    Item(go, "FindGSCStar1", "Find GSC Star");
    Item(go, "MarkReferenceStarsatfoundposition1", "&Mark Reference Stars at found position")
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    Item(go, "MarkPosReferenceStarsshouldbe1", "Mark Pos Reference Stars should be");
    Item(go, "Center1", "Center");
    Item(go, "GotothepositionofGuide1", "Go to the position of Guide");

    QMenu* astro = TopMenu(this, "Astrometrie1", "Astrometry");
    astro->setProperty("helpContext", 1); // F1 on the open menu
    QMenu* settings = SubMenu(astro, "Settings2", "Settings...");
    Item(settings, "Settings1", "View Settings");
    Item(settings, "SameSettingsaslastimage1", "Same Settings as last image")->setCheckable(true);
    // actions().back() is the item added by the statement above. An item inserted between the two
    // would receive the check mark instead.
    settings->actions().back()->setChecked(true);
    Item(settings, "AssignSettingstoallimages1", "Assign Settings to all images");
    Item(settings, "SettingstoDefault1", "Set Settings to Default");
    Item(astro, "AddallGSCStarsasReferenceStars1", "Add all GSC Stars as Reference Stars");
    Item(astro, "AddUSNOStarsasReferenceStars1", "Add USNO Stars as Reference Stars");
    Item(astro, "MesureReferenceStarsagain1", "Mesure Reference Stars again");
    Item(astro, "CalculatePositions1", "Calculate Positions- view Positions");
    Item(astro, "ViewReferenceStars1", "View Form Reference Stars", false, false);
    QMenu* del = SubMenu(astro, "Delete1", "Delete ... ");
    Item(del, "Deletereferencestarswitherrors101", "Delete reference stars with pos. errors ");
    Item(del, "Deletereferencestarswithmagerrors1", "Delete reference stars with mag errors");
    Item(del, "DeleteallReferenceStars1", "Delete all Reference Stars");
    Item(del, "DeletePlateConstants1", "Delete Plate Constants");
    Item(del, "ResetFoto1", "Delete all Reference stars and all Objects to mesure");
    Item(del, "DeleteRefstarsallObjectsandplateconstants1", "Delete Ref stars, all Objects and plate constants ");
    Item(del, "GSCFilesinthecash1", "GSC Files in the cash (.\\gsc\\*.gsc)");
    Item(del, "GSCACTFilesinthecashgsa1", "GSC- ACT Files in the cash (.\\gsc\\*.gsa)");
    QMenu* save = SubMenu(astro, "Save1", "Save...");
    Item(save, "Settingstofile1", "Settings to file");
    Item(save, "Referencestarstofile1", "Reference stars to file");
    QMenu* load = SubMenu(astro, "Load1", " Load...");
    Item(load, "Settingsfromfile1", "Settings from file");
    Item(load, "Referencestarsfromfile1", "Reference stars from file");
    Item(load, "SettingsandReferencestars1", "Settings and Reference stars");
    Item(astro, "CalculateTestValues1", " Calculate Test Values", false, false);
    Item(astro, "CalculateTestValuesCCD1", "Calculate Test Values CCD", false, false);
    Item(astro, "ViewReferenceStars2", "View Reference Stars", false, false);
    Item(astro, "CreateReport1", "Create Report");
    Item(astro, "Help2", "Help");
    Item(astro, "corrathmosph1", "correct atmosphere fluctuations");

    QMenu* list = TopMenu(this, "ImageList1", "Image List");
    list->setProperty("helpContext", 3);
    Item(list, "AddallImagestoImageList1", "Add all Images to Image List");
    Item(list, "ViewImageList1", "View Image List");
    Item(list, "Blink1", "Blink");
    Item(list, "clear1", "clear");
    Item(list, "ComparePositions1", "Compare Positions of Ref Star");
    Item(list, "Help1", "Help");

    QMenu* keys = TopMenu(this, "a1", "a");
    // Hiding the menu's action keeps the menu out of sight in a menu bar, while its items still
    // exist and can be found by name.
    keys->menuAction()->setVisible(false);
    Item(keys, "up2", "up");
    Item(keys, "down2", "down");
    Item(keys, "left2", "left");
    Item(keys, "right2", "right");

    QMenu* extra = TopMenu(this, "Extra1", "Extra");
    Item(extra, "StartCharon1", "Start Charon");

    MainMenu1 = {file, setting, edit, go, astro, list, keys, extra};

    PopupMenu1 = TopMenu(this, "PopupMenu1", "");
    Item(PopupMenu1, "Zoom1", "Zoom");
    Item(PopupMenu1, "Werte1", "Table");
    Item(PopupMenu1, "Chart31", "Chart");
    PopupMenu1->addSeparator();
    QAction* background2 = Item(PopupMenu1, "Background2", "Background");
    SetDefaultMark(background2, true);
    Item(PopupMenu1, "Centroid1", "Centroid");
    Item(PopupMenu1, "Centroid2", "Centroid2");
    Item(PopupMenu1, "Time1", "Mid Exposure Time");
    PopupMenu1->addSeparator();
    Item(PopupMenu1, "ReferenceToGuide1", "Reference To Guide  (not visible, superflous)", false, false);
    Item(PopupMenu1, "SlewGuidetothispos1", "Slew Guide to this pos");
    Item(PopupMenu1, "GoToPosOfGuide1", "Go To Pos Of Guide");
    PopupMenu1->addSeparator();
    Item(PopupMenu1, "DeleteObject1", "Delete Object");
    PopupMenu1->addSeparator();
    Item(PopupMenu1, "IdentifyRefStar1", "Identify Ref Star");
    Item(PopupMenu1, "AddReferenceStar1", "Add Reference Star");
    Item(PopupMenu1, "AddObjecttomesureinputxy1", "Add Object to mesure, input x,y");
    Item(PopupMenu1, "AddObjecttomesure1", "Add Object to mesure");
    Item(PopupMenu1, "AddReferenceStarGSCNr1", "Add Reference Star, GSC Nr");
    PopupMenu1->addSeparator();
    Item(PopupMenu1, "Test1", "Test", false, false);
    PopupMenu1->addSeparator()->setVisible(false);
    Item(PopupMenu1, "Startposcrop1", "Start pos crop");
    Item(PopupMenu1, "Endposcrop1", "End pos crop");

    PopupMenu2 = TopMenu(this, "PopupMenu2", "");
    Item(PopupMenu2, "Help3", "Help");
    PopupMenu3 = TopMenu(this, "PopupMenu3", "");
    Item(PopupMenu3, "Help4", "Help");
    PopupMenu4 = TopMenu(this, "PopupMenu4", "");
    Item(PopupMenu4, "Help5", "Help");
    // The custom policy replaces the widget's own context menu, which for a line edit is the one
    // with copy and paste. The position arrives in widget coordinates and popup expects screen
    // coordinates, hence mapToGlobal. The menu is the context object, so the connection ends when
    // the menu is destroyed.
    auto attach = [](QWidget* w, QMenu* m) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(w, &QWidget::customContextMenuRequested, m,
                         [w, m](const QPoint& p) { m->popup(w->mapToGlobal(p)); });
    };
    for (QWidget* w : std::initializer_list<QWidget*>{Label_Position, Label5, Edit1, UpDown1, Edit2, UpDown2})
        attach(w, PopupMenu2);
    attach(Edit3, PopupMenu3);
    attach(Edit4, PopupMenu4);

    connect(Positiv1, &QAction::triggered, this, Handler([this] { Positiv1Click(); }));
    connect(Negativ1, &QAction::triggered, this, Handler([this] { Negativ1Click(); }));
    connect(Background1, &QAction::triggered, this, Handler([this] { Background1Click(); }));
    connect(Range1, &QAction::triggered, this, Handler([this] { Range1Click(); }));
    connect(GeheZuPixel1, &QAction::triggered, this, Handler([this] { GeheZuPixel1Click(); }));
    connect(Pos11, &QAction::triggered, this, Handler([this] { Pos11Click(); }));
    connect(Ende1, &QAction::triggered, this, Handler([this] { Ende1Click(); }));
    connect(up1, &QAction::triggered, this, Handler([this] { up1Click(); }));
    connect(down1, &QAction::triggered, this, Handler([this] { down1Click(); }));
}

// Sets up the image, the display bitmap and the plate model, in that order. It returns false when
// the pixel buffer cannot be reserved; DisplayBitmap, OneStar and Foto are then not yet set up, so
// the caller must not go on as if the window were complete.
bool TFormBildausschnitt::FormCreate()
{
    RaDecFromRefStarCount = 0;
    Bild = std::make_unique<TBildN>();
    *Bild = *frame_->LoaderImage;
    Confirm = std::make_unique<EditConfirm>();
    SettAstromVar = std::make_unique<TSettAstromVar>();
    CreatedByFrame = 0;
    LoadSetRefPending = 1;

    const int W = ImageWidth();
    // An image width of 0 is raised to 1 for the crop rectangle and the geometry. ImageWidth()
    // itself still returns the header's value.
    const int w = std::max(W, 1);
    CropRect = TRect(0, 0, w, ImageHeight());
    Tycho = std::make_unique<TAcessTycho>();
    TychoRecord.assign(84, 0);
    SearchGSC = std::make_unique<TSearchGSC_ASC_Files>();
    UData = std::make_unique<TUData>();
    MesureStars = std::make_unique<TMesureStars>();
    // The message does not change w, which is passed in full to BandGeometry. From here on
    // Geometry.Width is the number of columns drawn, while ImageWidth() remains the length of a
    // line in the pixel data.
    if (w > MaxDisplayWidth)
        kp::ShowMessage(" Image width to large :" + kp::IntToStr(w) + " is set to : " + "16000");
    Geometry = BandGeometry(w, frame_->ScreenHeight());
    // Has to follow the geometry, from which the size of the reserve is worked out. FormPaint
    // compares PixelCapacity with its need before it maps a band.
    if (!Bild->Speicherz(BandReserve(w, ImageHeight(), Geometry)))
        return false;
    SavedFirstLine = 0;

    Bild->ShowPositive = 1;
    // The header's values are kept twice: as they come in Background and Range, and cut to int in
    // ShowBackground and ShowRange, which fill the edits and are the values proposed by the menu
    // dialogs.
    Bild->Background = Bild->FileInfo.GetBackground();
    Bild->ShowBackground = static_cast<int>(Bild->Background);
    Bild->Range = Bild->FileInfo.GetRange();
    Bild->ShowRange = static_cast<int>(Bild->Range);
    {
        // Filling the edits writes neither the header nor the shared display
        // record: their change checks would clamp this image's values against
        // the previous window's. The update takes the edits' values.
        const QSignalBlocker b3(Edit3), b4(Edit4);
        Edit3->setText(kp::ToQ(kp::IntToStr(Bild->ShowBackground)));
        Edit4->setText(kp::ToQ(kp::IntToStr(Bild->ShowRange)));
    }
    // The blocked signals ran no change handler, so both texts are checked here once. The result
    // in v is dropped on purpose: DisplayRange and the header stay as they were.
    kp::Guarded([this] {
        int v = 0;
        TLineEditControl c3(Edit3), c4(Edit4);
        Confirm->CheckInt(c3, v, 0, 65535, 0, 50, 64000 - frame_->DisplayRange.Range);
        Confirm->CheckInt(c4, v, 0, 65535, 0, 16, 65535 - frame_->DisplayRange.Background);
    });

    const std::string palettePath = kp::ProgramFile("bin/grau_mark.bmp");
    const QImage paletteImage(kp::PathToQ(palettePath));
    // A usable palette file is an 8-bit indexed bitmap with at least 256 colours, since the loop
    // takes one table entry for each slot of palette_. Otherwise the built-in grey scale is used
    // and opening goes on after a message.
    if (!paletteImage.isNull() && paletteImage.format() == QImage::Format_Indexed8 &&
        paletteImage.colorCount() >= 256) {
        const QList<QRgb> table = paletteImage.colorTable();
        // The OR forces full opacity and leaves the colour alone: 0x00404040 becomes 0xFF404040.
        for (size_t i = 0; i < palette_.size(); ++i)
            palette_[i] = 0xFF000000u | table[static_cast<qsizetype>(i)];
    } else {
        palette_ = DefaultPalette();
        kp::ShowMessage(" Can not load " + palettePath + " , the built-in grey scale is used ");
    }
    QList<QRgb> table;
    for (uint32_t c : palette_)
        table.push_back(c);
    // At least one row is requested, because a QImage of height 0 is a null image without a
    // buffer. Image1 still gets the full Geometry.Height, so a short image leaves room below its
    // last row.
    DisplayBitmap =
        QImage(Geometry.Width, std::max(1, RenderedRows(Geometry.Height, ImageHeight())), QImage::Format_Indexed8);
    DisplayBitmap.setColorTable(table);
    DisplayBitmap.fill(0);
    Image1->setFixedSize(Geometry.Width, Geometry.Height);

    if (const QScreen* s = QGuiApplication::primaryScreen())
        resize(s->geometry().width(), frame_->ScreenHeight() - 30);

    // The plate solution: tangent point from the header, 100/40 when unset.
    const TFileInfo& info = Bild->FileInfo;
    Foto = std::make_unique<TFoto>();
    const long double ra = info.GetRightAscension();
    const long double dec = info.GetDeclination();
    // A header value of 600 or more counts as unset, and the two coordinates are decided
    // separately. A right ascension of 83.6 is kept while a declination of 999 in the same header
    // becomes 40.
    Foto->SetPlateParameters(info.GetXPixelSize(), info.GetYPixelSize(), 0, 1, ra < 600 ? ra : 100,
                             dec < 600 ? dec : 40, ImageWidth(), ImageHeight());
    Foto->DriftScan = info.GetSecondsPerLine() != 0 ? 1 : 0;
    // The pixel-to-sky model from the header; without a focal length it asks
    // for one, so the model is usable from the start.
    OneStar = std::make_unique<TOneStar>();
    InitOneStarFromHeader(*OneStar, Bild->FileInfo);
    // Foto gets plain pointers to objects owned by this window, including the FileInfo inside
    // Bild. Code that replaces OneStar, MesureStars or Bild must set these pointers again, or Foto
    // is left pointing at freed memory.
    Foto->OneStar = OneStar.get();
    Foto->MesureStars = MesureStars.get();
    Foto->FileInfo = &Bild->FileInfo;
    Foto->ImageLines = ImageHeight();
    return true;
}

// Undoes the join made at the end of the constructor by giving back the saved state. Clearing the
// flag makes a second call do nothing, and nothing is handed back if the settings form no longer
// exists.
void TFormBildausschnitt::Withdraw()
{
    if (settingsJoined_ && frame_->FormSettAstrom)
        WithdrawImageSettings(*frame_->FormSettAstrom, *SettAstromVar, settingsBefore_);
    settingsJoined_ = false;
}

int TFormBildausschnitt::ImageWidth() const
{
    return Bild->FileInfo.GetWidth();
}
int TFormBildausschnitt::ImageHeight() const
{
    return Bild->FileInfo.GetHeight();
}

int64_t TFormBildausschnitt::BandCount() const
{
    return BandPixelCount(ImageWidth(), ImageHeight(), Geometry);
}

// Replaces Bild->Pixels with the band that starts at line first. The caller passes repaint as true
// when it will call FormPaint straight afterwards. The result says whether that paint may happen:
// it is also true after a read error that was reported, and false when memory was lacking, in
// which case the old picture has to stay.
bool TFormBildausschnitt::ReadBand(int first, bool repaint)
{
    // The picture shows this band until the next one is mapped: map the rest
    // of it while its pixels are here, unless the new band replaces it at once
    // and the read cannot fail for want of memory (which keeps the picture).
    if (!repaint || Bild->PixelCapacity < BandCount())
        FinishDisplayBitmap();
    else
        mapped_.Clear();
    // The mapping and the paint follow the read: the pool's workers wake meanwhile.
    const int shown = std::min(Geometry.Width, ScrollBox1->viewport()->width());
    // The work is estimated from the visible columns times the band height, because FormPaint maps
    // no more than the visible part at first. Small bands do not wake the pool.
    if (repaint && TRowPool::Worth(static_cast<int64_t>(shown) * Geometry.Height))
        TRowPool::Shared().Rouse();
    const int status = Bild->ReadPixels(static_cast<int64_t>(ImageWidth()) * first, BandCount());
    if (status == TBildN::ReadOk)
        return true;
    kp::ShowMessage(Bild->ReadFailureText(status));
    // Only a band that could not be read at all (no memory) keeps the old picture.
    return status != TBildN::ReadNoMemory;
}

// Another window may have left its own background and range in the shared DisplayRange. The full
// update puts this window's edit values back before it draws.
void TFormBildausschnitt::FormActivate()
{
    BitBtn1Click();
}

// Takes the values straight from the edits, with 1 standing in for text that is not a number, and
// stores them in the shared DisplayRange before FormPaint builds its table from them. The band is
// read again even if the first line stays the same.
void TFormBildausschnitt::BitBtn1Click()
{
    frame_->DisplayRange.Background = kp::StrToIntDef(kp::FromQ(Edit3->text()), 1);
    frame_->DisplayRange.Range = kp::StrToIntDef(kp::FromQ(Edit4->text()), 1);
    const int first = UpdateFirstLine(Bild->FirstLine, ImageHeight(), Geometry.Height);
    ScrollBox1->verticalScrollBar()->setValue(0);
    Bild->FirstLine = first;
    Label13->setText(QString::number(first));
    if (ReadBand(first, true))
        FormPaint();
}

// Expects that ReadBand has just filled Bild->Pixels for the current first line. It maps the
// visible columns and leaves the others to MapColumns, so the cost of a paint follows the window
// width and not the image width.
void TFormBildausschnitt::FormPaint()
{
    BandRendered();
    // The horizontal position is remembered and set again at the end, so that moving through the
    // lines keeps the same columns in view. The vertical position goes back to the top of the
    // band.
    const int hpos = ScrollBox1->horizontalScrollBar()->value();
    ScrollBox1->verticalScrollBar()->setValue(0);
    const int W = ImageWidth();
    const int cols = Geometry.Width;
    const int rows = RenderedRows(Geometry.Height, ImageHeight());
    // The bitmap is replaced when its size no longer fits. A new indexed QImage starts without a
    // colour table, so the old table is fetched before the assignment and put back after it.
    if (DisplayBitmap.width() != cols || DisplayBitmap.height() != std::max(rows, 1)) {
        const QList<QRgb> table = DisplayBitmap.colorTable();
        DisplayBitmap = QImage(cols, std::max(rows, 1), QImage::Format_Indexed8);
        DisplayBitmap.setColorTable(table);
    }
    // Background and range come from the record shared by the windows, but positive or negative
    // display belongs to this image.
    lut_.Update(frame_->DisplayRange.Background, frame_->DisplayRange.Range, Bild->ShowPositive != 0);
    // The buffer must hold the rows in full plus one more drawn row and one pixel. For 1000 rows,
    // an image width of 2000 and 2000 columns that is 2,002,001 pixels. With less, nothing is
    // mapped.
    if (Bild->PixelCapacity < static_cast<int64_t>(rows) * W + cols + 1) {
        kp::ShowMessage(" Error in TFormBildausschnitt::FormPaint(TObject *Sender) , save all, exit program ");
        return;
    }
    // Row count and buffer address have to be recorded before MapColumns is called, because it
    // compares the address with the bitmap's and gives up if they differ.
    mapped_.Reset(cols);
    mappedRows_ = rows;
    mappedBits_ = DisplayBitmap.constBits();
    // With a scroll position of 300 and a viewport 1200 wide, columns 300 up to 1500 are
    // requested.
    MapColumns(hpos, hpos + ScrollBox1->viewport()->width());
    // The display area paints the picture and, below its last row, the dark red line.
    Image1->Rows = rows;
    Image1->Cols = cols;
    ScrollBox1->horizontalScrollBar()->setValue(hpos);
    Image1->update();
}

// Maps a range of columns of the current band from Bild->Pixels into DisplayBitmap. It may be
// called repeatedly for one band; mapped_ keeps the progress. The pixels must still be those of
// the band that FormPaint set up, which is why ReadBand finishes or clears the mapping before it
// reads.
void TFormBildausschnitt::MapColumns(int from, int to)
{
    // Another picture put in its place is not this band's.
    if (DisplayBitmap.constBits() != mappedBits_) {
        // The recorded address is left unchanged, so calls keep ending here until FormPaint starts
        // a new mapping.
        mapped_.Clear();
        return;
    }
    // Passed on as a function so that write access is requested when MapBand needs it. QImage
    // shares its buffer on copying, and bits() may move this bitmap to a new one; the address is
    // therefore recorded again, or the check above would take the window's own picture for a
    // foreign one.
    auto bits = [this] {
        uint8_t* b = DisplayBitmap.bits(); // may detach from a copy that another window holds
        mappedBits_ = DisplayBitmap.constBits();
        return b;
    };
    mapped_.MapBand(from, to, Bild->Pixels.data(), ImageWidth(), mappedRows_, lut_, bits, DisplayBitmap.bytesPerLine());
}

// For code that needs the whole band and not just the columns seen so far. The result refers to
// the member itself, so the next band changes it.
QImage& TFormBildausschnitt::FinishDisplayBitmap()
{
    MapColumns(0, mapped_.Cols());
    return DisplayBitmap;
}

void TFormBildausschnitt::GotoLine(int line)
{
    const int first = ClampFirstLine(line, ImageHeight(), Geometry.Height);
    Bild->FirstLine = first;
    Edit1->setText(QString::number(line / 100));
    Label13->setText(QString::number(first));
    const bool read = ReadBand(first, true);
    SynchronImageList(line);
    if (read)
        FormPaint();
}

// Loads a band for calculation without showing it. Passing false makes ReadBand map the remaining
// columns of the old band first, so the picture on screen stays complete although Bild->Pixels
// already holds other lines. Label13 and Edit1 are not updated.
void TFormBildausschnitt::LoadBand(int line)
{
    const int first = ClampFirstLine(line, ImageHeight(), Geometry.Height);
    Bild->FirstLine = first;
    ReadBand(first, false);
}

// Moves the windows of ImageList to the sky position of the given line in this window. Without a
// list of at least two windows that includes this one, no window is moved. SyncReached starts at 1
// and drops to 0 when a window has no matching position or stops at the end of its image.
void TFormBildausschnitt::SynchronImageList(int line)
{
    frame_->SyncReached = 1;
    if (ImageList && ImageList->size() >= 2 &&
        std::find(ImageList->begin(), ImageList->end(), this) != ImageList->end()) {
        // The loop walks a copy, so a change to ImageList in the meantime, such as the clear() in
        // Teardown, leaves the loop's iterators valid.
        const std::vector<TFormBildausschnitt*> windows = *ImageList;
        const TEquatorOfDate date = ScanEquator(Bild->FileInfo);
        for (TFormBildausschnitt* v : windows) {
            // This window keeps the line asked for: a round trip through its
            // own model could land a hair above it and truncate a line back.
            long double x = 0, y = line;
            if (v != this &&
                !SyncTarget(OneStar.get(), date, v->OneStar.get(), ScanEquator(v->Bild->FileInfo), line, x, y)) {
                // No position on the sky for this window: it stays where it is.
                frame_->SyncReached = 0;
                v->Label17->setVisible(false);
                continue;
            }
            v->ShiftX = -x;
            v->GotoLineSynchron(static_cast<int>(std::trunc(y)));
        }
    }
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
}

// The counterpart of GotoLine for a window that is being moved by the synchronisation. It must not
// call SynchronImageList, or the windows would keep moving each other without end. Label17 is
// shown if SyncReached is still 1, so a failure in a window handled earlier in the same run also
// hides it here.
void TFormBildausschnitt::GotoLineSynchron(int line)
{
    const TSyncStep s = SyncStep(line, ImageHeight(), Geometry.Height);
    ShiftY = s.ShiftY;
    if (s.StoppedAtEnd)
        frame_->SyncReached = 0;
    Bild->FirstLine = s.First;
    Label13->setText(QString::number(s.First));
    const bool read = ReadBand(s.First, true);
    Label17->setVisible(frame_->SyncReached == 1);
    if (read)
        FormPaint();
}

// With images in the list the move goes through GotoLine, which synchronises the other windows and
// rewrites Edit1. Otherwise this window alone is moved and Edit1 is left untouched.
void TFormBildausschnitt::UpDown1Click()
{
    const int line = UpDownFirstLine(UpDown1->Position, ImageHeight(), Geometry.Height);
    if (ImageList && !ImageList->empty()) {
        GotoLine(line);
        return;
    }
    Bild->FirstLine = line;
    Label13->setText(QString::number(line));
    if (ReadBand(line, true))
        FormPaint();
}

// Passes the chosen step on to the scroll buttons; the picture does not move until they are used.
void TFormBildausschnitt::UpDown2Click()
{
    UpDown1->Increment = UpDown2->Position;
}

void TFormBildausschnitt::Pos11Click()
{
    GotoLine(0);
}
void TFormBildausschnitt::Ende1Click()
{
    GotoLine(ImageHeight() - Geometry.Height);
}
void TFormBildausschnitt::up1Click()
{
    GotoLine(Bild->FirstLine + Geometry.Height);
}
void TFormBildausschnitt::down1Click()
{
    GotoLine(Bild->FirstLine - Geometry.Height);
}

void TFormBildausschnitt::GeheZuPixel1Click()
{
    const std::string answer =
        kp::dialogs().InputBox("Goto y pixel", "Input y pixel number", kp::IntToStr(Bild->FirstLine));
    // Text that is not a number becomes -1 and so falls into the same error branch as a number out
    // of range. The image height itself is accepted; GotoLine clamps it for the first line.
    const int n = kp::StrToIntDef(answer, -1);
    if (n >= 0 && n <= ImageHeight()) {
        GotoLine(n);
        return;
    }
    kp::ShowMessage("Error: Fill in a number, value between 0 and image height, is set to 500  ");
    // The line the message names.
    GotoLine(500);
}

// Runs on each change of the text and stores the value for the frame and in this image's header,
// but does not redraw; that waits for BitBtn1Click. The limits depend on the other value: with a
// range of 512 the last argument is 63488. Text that fails the check changes neither place.
void TFormBildausschnitt::Edit3Change()
{
    TLineEditControl control(Edit3);
    int value = 0;
    if (!Confirm->CheckInt(control, value, 0, 65535, 0, 50, 64000 - frame_->DisplayRange.Range))
        return;
    value = ClampBackgroundEdit(value, frame_->DisplayRange.Range);
    frame_->DisplayRange.Background = value;
    Bild->FileInfo.SetBackground(value);
}

// Mirrors Edit3Change with the roles swapped, so the current background sets the limit: with a
// background of 200 the last argument is 65335. Because the two handlers read each other's stored
// value, the order in which the edits are changed can matter.
void TFormBildausschnitt::Edit4Change()
{
    TLineEditControl control(Edit4);
    int value = 0;
    if (!Confirm->CheckInt(control, value, 0, 65535, 0, 16, 65535 - frame_->DisplayRange.Background))
        return;
    value = ClampRangeEdit(value, frame_->DisplayRange.Background);
    frame_->DisplayRange.Range = value;
    Bild->FileInfo.SetRange(value);
}

// The flag has to be set before the update, because FormPaint builds the grey table from it.
void TFormBildausschnitt::Positiv1Click()
{
    Bild->ShowPositive = 1;
    BitBtn1Click();
}

void TFormBildausschnitt::Negativ1Click()
{
    Bild->ShowPositive = 0;
    BitBtn1Click();
}

void TFormBildausschnitt::Background1Click()
{
    // The escape \xFC is the Latin-1 code of the u umlaut. It ends there because the following r
    // is not a hexadecimal digit.
    const std::string answer = kp::dialogs().InputBox(
        "Background", "Einen Wert f\xFCr die Hintergrundhelligkeit eingeben", kp::IntToStr(Bild->ShowBackground));
    bool refused = false;
    // A value comes back even if the answer was refused, so after the message the method goes on
    // with that value.
    const int n = QuestionValue(answer, refused);
    if (refused)
        kp::ShowMessage(" Nur Ziffern erlaubt, Wert zwischen 0 und 65536, Wert von 500 wurde eingetragen ");
    Bild->ShowBackground = n;
    // Setting a different text runs Edit3Change at once, which updates the header. BitBtn1Click
    // then reads the edit again, so the text has to be in place before the call.
    Edit3->setText(QString::number(n));
    BitBtn1Click();
}

// Works like Background1Click, but for Edit4. The dialog proposes ShowRange, which Edit4Change
// does not write, so a value typed into the edit is not necessarily the one proposed.
void TFormBildausschnitt::Range1Click()
{
    const std::string answer = kp::dialogs().InputBox(
        "Range", "Einen Wert f\xFCr die Wertebereich der Helligkeit eingeben", kp::IntToStr(Bild->ShowRange));
    bool refused = false;
    const int n = QuestionValue(answer, refused);
    if (refused)
        kp::ShowMessage(" Nur Ziffern erlaubt, Wert zwischen 0 und 65536, Wert von 500 wurde eingetragen, "
                        "Background + Range < 65536 ");
    Bild->ShowRange = n;
    Edit4->setText(QString::number(n));
    BitBtn1Click();
}

// Detaches the window while its members still exist: first from the settings form, then from the
// list of open windows and the frame, and last it closes the image file and deals with the file
// info.
void TFormBildausschnitt::Teardown()
{
    if (tornDown_)
        return;
    // Set before the work starts, so that a second call made while a dialog below is open returns
    // at once.
    tornDown_ = true;
    if (frame_->FormSettAstrom && SettAstromVar)
        ReleaseImageSettings(*frame_->FormSettAstrom, *SettAstromVar, frame_->ProgramClosing);
    if (OpenWindows)
        OpenWindows->erase(std::remove(OpenWindows->begin(), OpenWindows->end(), this), OpenWindows->end());
    frame_->ChildClosing(this);
    Bild->CloseFile();
    Bild->FileInfo.AskSaveFileInfo(1);
    // Closing a window empties the whole list, whether or not this window was in it, so that no
    // pointer to it remains there. While the program is closing, the list is left alone and the
    // user is spared the message.
    if (frame_->ProgramClosing == 0 && ImageList && !ImageList->empty()) {
        ImageList->clear();
        kp::ShowMessage("Image is closed, add open images to Image List again ");
    }
    frame_->Timer1.SetEnabled(true);
}

// Teardown goes first, because the base class may accept the event and, with WA_DeleteOnClose set,
// the window is then deleted. It runs through the same guard as the menu and button handlers.
void TFormBildausschnitt::closeEvent(QCloseEvent* event)
{
    kp::Guarded([this] { Teardown(); });
    QMdiSubWindow::closeEvent(event);
}
