/*
 * Runs the main window: it opens image files into MDI sub-windows and keeps the tab bar,
 * window-list menu, history menu and menu bar in step with them. A file from the open dialog or
 * the command line goes through OpenOneFile, which checks it with one shared loader before
 * NewImageWindow makes its window. Activating a sub-window moves the tab and swaps in that
 * window's menus. After the constructor come CreateForms and then StartTimers. Closing runs
 * FormClose, the image windows' Teardown and FormDestroy, in that order and only once.
 */
#include "frame/OstraneForm.h"

#include "astrometry/forms/CharonStartForm.h"
#include "astrometry/forms/FormAstrometrie.h"
#include "astrometry/forms/FormSettAstrom.h"
#include "frame/FormBildausschnitt.h"
#include "frame/FrameCommands.h"
#include "frame/FileInfoForm.h"
#include "frame/ShowFitsHeader.h"
#include "frame/HistoryLogic.h"
#include "frame/OKBottomDlg.h"
#include "frame/AboutBox.h"
#include "frame/BlinkForm.h"
#include "frame/ChartForm.h"
#include "frame/HelpLogic.h"
#include "frame/HelpViewer.h"
#include "frame/ImageListForm.h"
#include "frame/ValueTableForm.h"
#include "frame/ZoomForm.h"
#include "report/forms/ReportForm1.h"
#include "platform/HandlerGuard.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/StringList.h"
#include "platform/qt/Latin1.h"

#include <QCoreApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Wraps a callable for connect() so that it runs under kp::Guarded. It is copied into the returned
// lambda, because the connection outlives the caller's temporary.
template <class F> auto Handler(F f)
{
    return [f] { kp::Guarded(f); };
}

// Captions in menus and tabs: a '&' of a path is text, not a mnemonic.
QString Escaped(const QString& caption)
{
    // Qt takes a single '&' as the mark of a shortcut letter; "R&D" must be passed as "R&&D" to be
    // shown as "R&D". The caller's caption stays unchanged.
    QString s = caption;
    return s.replace('&', "&&");
}

QAction* MenuItem(QMenu* menu, const char* name, const QString& caption, bool enabled, const QString& hint = {})
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setEnabled(enabled);
    if (!hint.isEmpty())
        a->setStatusTip(hint);
    return a;
}

// Pairs of caption and patterns, all separated by '|'. There are four pairs, so the constructor's
// filterIndex 4, counted from one, selects "All Image Files". A pair inserted before the last one
// shifts that index.
const char* const OpenFilter = "SBIG files  (*.ST*),(*.237) ...|*.ST*;*.237;*.255;*.SBI"
                               "|Fits files *.fit|*.fit;*.fits;*.fts"
                               "|All Files *.*|*.*"
                               "|All Image Files *.fit, *.ST* ...|*.fit;*.fits;*.fts;*.ST*;*.237;*.255;*.SBI";

const char* const CompressedMessage = "  Compressed Image ! Can not load compressed Image ";

} // namespace

std::string NoSuchFileMessage(const std::string& path)
{
    return " Can not open " + path + " , the file does not exist ";
}

void EndApplicationWithFrame(TOstraneForm& frame)
{
    // Queued: the frame's close has returned before the loop is asked to end.
    QObject::connect(&frame, &TOstraneForm::Ended, QCoreApplication::instance(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
}

TOstraneForm::TOstraneForm(std::vector<std::string> arguments, QWidget* parent)
    : QMainWindow(parent), arguments_(std::move(arguments))
{
    setObjectName("OstraneForm");
    setWindowTitle("Kestrava");
    // QMenu::exec blocks in its own event loop and returns null when nothing is chosen. A
    // replacement put into this member must keep to the same contract, since PopUpWindowList
    // relies on it.
    ExecPopup = [](QMenu* menu, const QPoint& pos) { return menu->exec(pos); };

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    SpeedPanel = new QWidget(body);
    SpeedPanel->setObjectName("SpeedPanel");
    SpeedPanel->setFixedHeight(22);
    auto* speed = new QHBoxLayout(SpeedPanel);
    speed->setContentsMargins(2, 0, 2, 0);
    speed->setSpacing(2);
    auto tool = [this, speed](const char* name, QStyle::StandardPixmap icon, const char* hint) {
        auto* b = new QToolButton(SpeedPanel);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        b->setToolTip(QString::fromLatin1(hint));
        b->setStatusTip(QString::fromLatin1(hint));
        speed->addWidget(b);
        return b;
    };
    OpenBtn = tool("OpenBtn", QStyle::SP_DialogOpenButton, "Open an image");
    Button1 = new QPushButton("QR", SpeedPanel);
    Button1->setObjectName("Button1");
    Button1->setToolTip("Open last file form Quarnel");
    Button1->setStatusTip("Open last file form Quarnel");
    Button1->setEnabled(false);
    Button1->setFixedHeight(20);
    speed->addWidget(Button1);
    ExitBtn = tool("ExitBtn", QStyle::SP_DialogCloseButton, "exit program");
    SpeedButton1 = tool("SpeedButton1", QStyle::SP_FileDialogListView, "Window List");
    speed->addStretch();
    layout->addWidget(SpeedPanel);

    TabControl1 = new QTabBar(body);
    TabControl1->setObjectName("TabControl1");
    QFont tabFont("Times New Roman");
    tabFont.setStyleHint(QFont::Serif);
    tabFont.setPixelSize(11);
    TabControl1->setFont(tabFont);
    TabControl1->setFixedHeight(22);
    TabControl1->setExpanding(false);
    TabControl1->setDrawBase(false);
    // QTabBar has no signal of its own for a press of the other mouse buttons that suits the
    // window list, so those presses are picked up in eventFilter.
    TabControl1->installEventFilter(this);
    layout->addWidget(TabControl1);

    MdiArea = new QMdiArea(body);
    MdiArea->setObjectName("MdiArea");
    layout->addWidget(MdiArea, 1);
    setCentralWidget(body);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    setStatusBar(StatusBar);

    QMenuBar* bar = menuBar();
    bar->setObjectName("OstraneMenu");
    FileMenu = bar->addMenu("&A_File_Main");
    FileMenu->setObjectName("FileMenu");
    QAction* open = MenuItem(FileMenu, "FileOpenItem", "&Open...", true, QString::fromUtf8("Datei öffnen"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Opennew1 = FileMenu->addMenu("Open new");
    Opennew1->setObjectName("Opennew1");
    MenuItem(FileMenu, "OpenlastimagefromQuarnel1", "Open last image from Quarnel", false)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    FileMenu->addSeparator();
    MenuItem(FileMenu, "LoadDarkLine1", "Load Dark Line", false);
    MenuItem(FileMenu, "LoadFlatLine1", "Load Flat Line", false);
    MenuItem(FileMenu, "CalibrateImages1", "Calibrate Image(s)", false);
    FileMenu->addSeparator();
    MenuItem(FileMenu, "ShowFileInfo1", "ShowFileInfo", false);
    MenuItem(FileMenu, "ShowFitsFileInfo1", "Show Fits File Info", false);
    FileMenu->addSeparator();
    QAction* exit = MenuItem(FileMenu, "FileExitItem", "&Exit", true, "Anwendung beenden");
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));

    WindowsMenu = bar->addMenu("&Windows");
    WindowsMenu->setObjectName("WindowsMenu");
    // Kept as the fixed point in the bar: MergeMenus inserts an image window's menus in front of
    // this action.
    windowsMenuAction_ = WindowsMenu->menuAction();
    QAction* list = MenuItem(WindowsMenu, "ShowWindowList1", "&Show Window List", true);
    list->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    WindowsMenu->addSeparator();
    struct WindowItem {
        const char* name;
        const char* caption;
        void (TOstraneForm::*handler)();
    };
    const WindowItem windowItems[] = {
        {"ArrangeIcons1", "&Arrange Icons", &TOstraneForm::ArrangeIcons1Click},
        {"Cascade1", "&Cascade", &TOstraneForm::Cascade1Click},
        {"Tile1", "Tile     &horizontal", &TOstraneForm::Tile1Click},
        {"Tilevertical1", "Tile     &vertical", &TOstraneForm::Tilevertical1Click},
        {"Minimizeactiv1", "Minimi&ze activ Window", &TOstraneForm::Minimizeactiv1Click},
        {"Minimizeall1", "Minimize a&ll", &TOstraneForm::Minimizeall1Click},
        {"ShowAll1", "Sh&ow All", &TOstraneForm::ShowAll1Click},
        {"Next1", "Next", &TOstraneForm::Next1Click},
        {"Previous1", "Previous", &TOstraneForm::Previous1Click},
    };
    for (const WindowItem& w : windowItems) {
        QAction* a = MenuItem(WindowsMenu, w.name, QString::fromLatin1(w.caption), true);
        // A copy of the member pointer is captured, because windowItems is a local array that is
        // gone once the constructor returns.
        const auto handler = w.handler;
        connect(a, &QAction::triggered, this, Handler([this, handler] { (this->*handler)(); }));
    }

    HelpMenu = bar->addMenu("&Help_Main");
    HelpMenu->setObjectName("HelpMenu");
    MenuItem(HelpMenu, "Help2", "Help", false)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    MenuItem(HelpMenu, "About1", "&Info...", false);

    connect(open, &QAction::triggered, this, Handler([this] { OpenImages(); }));
    connect(exit, &QAction::triggered, this, Handler([this] { FileExit(); }));
    connect(list, &QAction::triggered, this, Handler([this] { ShowWindowList1Click(); }));
    connect(OpenBtn, &QToolButton::clicked, this, Handler([this] { OpenImages(); }));
    connect(ExitBtn, &QToolButton::clicked, this, Handler([this] { FileExit(); }));
    connect(SpeedButton1, &QToolButton::clicked, this, Handler([this] { ShowWindowList1Click(); }));
    // Only left presses arrive here, as eventFilter consumes the others. The signal also comes for
    // the tab that is already current, so a click on it still brings its window forward. A press
    // beside the tabs gives index -1. The index is set with signals blocked before
    // TabControl1MouseDown reads it back.
    connect(TabControl1, &QTabBar::tabBarClicked, this, [this](int index) {
        kp::Guarded([&] {
            if (index < 0)
                return;
            const QSignalBlocker block(TabControl1);
            TabControl1->setCurrentIndex(index);
            TabControl1MouseDown(Qt::LeftButton);
        });
    });
    connect(MdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) { SubWindowActivated(sub); });
    ConnectFrameCommands(*this);

    OpenDialog1.filter = OpenFilter;
    OpenDialog1.filterIndex = 4;
    OpenDialog1.defaultExt = "*.ST7";
    OpenDialog1.multiSelect = true;

    // Both timers start once every form exists (StartTimers): the window list
    // must not pop up inside a message box shown while the forms are made.
    Timer1.SetEnabled(false);
    Timer1.SetInterval(500);
    Timer1.OnTimer = [this] { Timer1Timer(); };
    Timer2.SetEnabled(false);
    Timer2.SetInterval(1000);
    Timer2.OnTimer = [this] { Timer2Timer(); };

    // Creation, in the frame's order.
    ImageCounter = 0;
    ProgramClosing = 0;
    QuarnelPath.clear();
    LoaderImage = std::make_unique<TBildN>();
    Closing = 0;
    // A history that cannot be loaded must not stop the frame from being made, as an exception
    // leaving the constructor would.
    kp::Guarded([this] { LoadHistory(); });
}

TOstraneForm::~TOstraneForm()
{
    // The windows go first, while everything they refer to still exists.
    disconnect(MdiArea, nullptr, this, nullptr);
    // The tab bar is a child widget that the base class deletes after this body has run, so it
    // must not call back into the frame by then.
    TabControl1->removeEventFilter(this);
    // subWindowList returns a separate list, so deleting the windows does not disturb the loop.
    const QList<QMdiSubWindow*> children = MdiArea->subWindowList();
    for (QMdiSubWindow* sub : children)
        delete sub;
}

// Must run after the constructor and before StartTimers. Zoom and value table become MDI children
// and therefore appear in the window list and the tabs; the other forms made here are not added to
// the MDI area.
void TOstraneForm::CreateForms()
{
    // The forms after the frame, in the program's order: About box, zoom,
    // value table, astrometry results, image list, blink, report, file
    // information, astrometry settings, background dialog, crop, chart,
    // Charon start, FITS header viewer. Each joins here when it exists.
    AboutBox = new TAboutBox(this);
    FormZoom = new TFormZoom(this);
    AddChild(FormZoom);
    FormZoom->show();
    // Made without a parent; AddChild hands it to the MDI area.
    FormWerte = new TFormWerte();
    AddChild(FormWerte);
    FormWerte->show();
    FormAstrometrie = new TFormAstrometrie(this);
    ImageListForm1 = new TImageListForm1(this);
    BlinkForm1 = new TBlinkForm1(this);
    {
        // Puts the program's own path in front of the arguments, the way argv is laid out.
        std::vector<std::string> parameters{kp::PathFromQ(QCoreApplication::applicationFilePath())};
        parameters.insert(parameters.end(), arguments_.begin(), arguments_.end());
        FileInfoForm = new TFileInfoForm(std::move(parameters), this);
    }
    // The form gets the address of QuarnelPath, not its present value, so the member has to stay
    // in place as long as the form uses it.
    FormSettAstrom = new TFormSettAstrom(&QuarnelPath, this);
    OKBottomDlg = new TOKBottomDlg(this);
    ChartForm1a = new TChartForm1a(this);
    CharonStartForm = new TCharonStartForm(this);
    ShowFitsForm = new TShowFitsForm(this);
    ConnectFileInfoCommands(*this);

    // Help: F1 anywhere, the frame's "Help" and "&Info...".
    InstallHelpKeyFilter();
    // Both items were created disabled, since the About box did not exist then. They are found by
    // object name, so a renamed item would stay disabled.
    for (QAction* a : HelpMenu->actions()) {
        if (a->objectName() == "Help2") {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, Handler([this] { ShowHelpTopic(this, HelpMainPage); }));
        } else if (a->objectName() == "About1") {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, Handler([this] { AboutBox->exec(); }));
        }
    }
}

// Timer1 brings up the window list after half a second. Timer2 opens the files of the command line
// after a second and is started only if there are some.
void TOstraneForm::StartTimers()
{
    Timer1.SetEnabled(true);
    if (!arguments_.empty())
        Timer2.SetEnabled(true);
}

// Order of choice: a positive override, the screen the frame is on, the primary screen, and 600
// when there is no screen at all.
int TOstraneForm::ScreenHeight() const
{
    if (ScreenHeightOverride > 0)
        return ScreenHeightOverride;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 600;
}

// Creation order keeps the window list and the tabs in a steady order, whichever window was active
// last.
QList<QMdiSubWindow*> TOstraneForm::Children() const
{
    return MdiArea->subWindowList(QMdiArea::CreationOrder);
}

// ---------------------------------------------------------------------------
// Opening

void TOstraneForm::OpenImages()
{
    std::vector<std::string> files;
    // One compressed file ends the whole selection: of three chosen files with the second
    // compressed, the third is not tried. A skipped file does not stop the loop.
    if (kp::dialogs().OpenDialog(OpenDialog1, files)) {
        for (const std::string& f : files) {
            CurrentFileName = f;
            if (OpenOneFile(f) == OpenResult::Compressed)
                return;
        }
    }
    OpenDialog1.initialDir = kp::ExtractFilePath(CurrentFileName);
}

// Checks from cheap to costly: header, compression, file length, pixels, and only then the window.
// Skipped lets the caller go on with its next file, Compressed makes it stop.
TOstraneForm::OpenResult TOstraneForm::OpenOneFile(const std::string& path)
{
    TBildN& loader = *LoaderImage;
    // The loader is shared by all openings, so whatever it still holds from the last one is closed
    // first.
    loader.CloseFile();
    // A header that cannot be read refuses the file: no window opens on the
    // previous file's header (the reader has shown why).
    if (loader.FileInfo.ReadFileInfo(path) != 0)
        return OpenResult::Skipped;
    if (loader.FileInfo.IsCompressed()) {
        kp::ShowMessage(CompressedMessage);
        return OpenResult::Compressed;
    }
    const int W = loader.FileInfo.GetWidth();
    const int height = loader.FileInfo.GetHeight();
    // Widened before the multiplication: 50000 x 50000 is 2,500,000,000, more than a 32-bit int
    // can hold.
    const int64_t imagePixels = static_cast<int64_t>(W) * height;
    // Two bytes are counted for each pixel. A header of 2880 bytes and 1000 x 1000 pixels need
    // 2,002,880 bytes; a longer file is accepted.
    const int64_t needed = loader.FileInfo.HeaderSize + 2 * imagePixels;
    if (kp::FileSize(path) < needed) {
        kp::ShowMessage(" Error reading the image file " + path +
                        " , the file is shorter than its header says, it is not opened ");
        return OpenResult::Skipped;
    }
    const int64_t H = std::max(ScreenHeight(), 600);
    // Reads about one screen height of full rows, plus a margin, but never more than the image
    // has. For 4000 x 4000 pixels and a screen of 1080 that is 4011 * 1091 + 4000 + 1080 + 10000 =
    // 4,391,081 pixels, nearly 1098 rows. For 1000 x 1000 the sum exceeds the image, so all
    // 1,000,000 are read.
    const int64_t count = std::min<int64_t>((W + 11) * (H + 11) + W + H + 10000, imagePixels);
    const int status = loader.ReadPixels(0, count);
    // Closed before the status is looked at, so the failing path leaves no open file either.
    loader.CloseFile();
    if (status != TBildN::ReadOk) {
        kp::ShowMessage(loader.ReadFailureText(status));
        return OpenResult::Skipped;
    }
    // The window takes the next number only when it opens; one that refuses
    // the image (a header item that is no number) has said why, and the next
    // file opens all the same.
    ImageCounter += 1;
    bool opened = false;
    // If NewImageWindow throws, the assignment is not reached and opened stays false, the same as
    // for a refusal. The number is then given back: with the counter at 3, a failed fourth window
    // leaves it at 3 and the next file becomes number 4.
    kp::Guarded([&] { opened = NewImageWindow(path); });
    if (!opened) {
        ImageCounter -= 1;
        return OpenResult::Skipped;
    }
    // The history comes first because UpdateWindowList shows a menu and returns only when that is
    // closed. Choosing "Open" there even starts another round of OpenImages before this call ends.
    AddToHistory(path);
    UpdateWindowList();
    return OpenResult::Opened;
}

void TOstraneForm::AddChild(QMdiSubWindow* sub)
{
    MdiArea->addSubWindow(sub);
    // A sub-window's system-menu Close answers the desktop's Close keys; on X11
    // that is Ctrl+W alone, which is the frame's "Show Window List". The window
    // closes with Ctrl+F4 on every desktop.
    const QKeySequence list(Qt::CTRL | Qt::Key_W);
    const QKeySequence close(Qt::CTRL | Qt::Key_F4);
    const QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
    for (QAction* a : sub->actions()) {
        QList<QKeySequence> keys = a->shortcuts();
        // The Close action is recognised by having exactly the platform's Close keys, so this
        // comparison must come before Ctrl+W is taken out. With Ctrl+W as the only key, the list
        // becomes empty and Ctrl+F4 is added; where Ctrl+F4 is already present it is not added
        // twice.
        const bool closes = !keys.isEmpty() && keys == closeKeys;
        keys.removeAll(list);
        if (closes && !keys.contains(close))
            keys.append(close);
        a->setShortcuts(keys);
    }
}

// Returns false when the window has no band, and throws when a later step fails. Until the release
// at the end the unique_ptr owns the window, so both ways out destroy it.
bool TOstraneForm::NewImageWindow(const std::string& path)
{
    // A window joins the settings form as the last step of its making, so
    // one that is not made has joined nothing.
    std::unique_ptr<TFormBildausschnitt> made(new TFormBildausschnitt(this));
    TFormBildausschnitt* w = made.get();
    if (!w->Created())
        return false; // no band to show it in (the reserve has said why)
    // Noted before the new window is shown, since showing it changes which window is active. The
    // QPointer turns null if the old window is deleted meanwhile.
    const QPointer<QMdiSubWindow> before = MdiArea->activeSubWindow();
    const bool beforeMaximized = before && before->isMaximized();
    try {
        w->setWindowTitle(kp::PathToQ(path) + "_Picture_" + QString::number(ImageCounter));
        // The lists are connected before AddChild, because showing the window can activate it and
        // SubWindowActivated then calls its FormActivate. The window receives addresses of the
        // frame's members, which must therefore outlive it.
        OpenWindows.push_back(w);
        w->OpenWindows = &OpenWindows;
        w->ImageList = &ImageList;
        w->ReportRows = &ReportList;
        AddChild(w);
        w->CreatedByFrame = 1;
        w->showMaximized();
        if (WindowRegistered)
            WindowRegistered(*w);
        if (FormSettAstrom)
            FormSettAstrom->SetImageCaption(kp::PathFromQ(w->windowTitle()));
    } catch (...) {
        // Nothing of a window that does not open stays in the frame's lists.
        OpenWindows.erase(std::remove(OpenWindows.begin(), OpenWindows.end(), w), OpenWindows.end());
        // Takes the window's menus out of the bar while the window still exists; it is destroyed
        // when the rethrown exception leaves this function.
        ChildClosing(w);
        MdiArea->removeSubWindow(w);
        w->Withdraw();
        // The window in front before is in front again, with its menus.
        if (before) {
            if (beforeMaximized)
                before->showMaximized();
            MdiArea->setActiveSubWindow(before);
        }
        throw;
    }
    made.release(); // the MDI area owns it from now on
    return true;
}

// ---------------------------------------------------------------------------
// Window list and tabs

QMenu* TOstraneForm::BuildWindowListMenu()
{
    auto* m = new QMenu(this);
    m->setObjectName("WindowListMenu");
    // Qt would otherwise hide a separator at the very top of the menu.
    m->setSeparatorsCollapsible(false);
    m->addSeparator();
    for (QMdiSubWindow* sub : Children()) {
        QAction* a = m->addAction(Escaped(sub->windowTitle()));
        // The entry carries its window as data, so the choice does not depend on the caption.
        // "Open" carries none and is known by its object name.
        a->setData(QVariant::fromValue(static_cast<QObject*>(sub)));
    }
    m->addSeparator();
    QAction* open = m->addAction("Open");
    open->setObjectName("Open");
    return m;
}

// The menu runs a nested event loop, so this method can be entered again before it returns, for
// example when Timer2 opens a file while the first list is still up. The "executing" property
// tells the inner call which case it has: a running menu is only closed and left to the outer call
// to delete, an idle one is deleted here.
void TOstraneForm::PopUpWindowList(const QPoint& framePos)
{
    if (WindowListMenu) {
        // A menu still waiting for a choice is closed; its own caller discards it.
        if (WindowListMenu->property("executing").toBool())
            WindowListMenu->close();
        else
            WindowListMenu->deleteLater();
    }
    QMenu* menu = BuildWindowListMenu();
    WindowListMenu = menu;
    // The menu may be deleted while its event loop runs or while the choice is carried out, so the
    // guard is asked again after each of these steps.
    QPointer<QMenu> guard(menu);
    menu->setProperty("executing", true);
    QAction* chosen = ExecPopup(menu, mapToGlobal(framePos));
    if (guard)
        guard->setProperty("executing", false);
    // The chosen action belongs to the menu and may be used only while the menu lives.
    if (chosen && guard)
        WindowListClick(chosen);
    if (guard) {
        // A nested call may have put its own menu here; only this call's menu is cleared from the
        // member.
        if (WindowListMenu == guard)
            WindowListMenu = nullptr;
        guard->deleteLater();
    }
}

// The pop-up blocks, so the tabs are rebuilt only after the user has chosen or dismissed it, and
// then include windows opened in the meantime. Once Closing is set, neither is done.
void TOstraneForm::UpdateWindowList()
{
    if (Closing != 0)
        return;
    PopUpWindowList(QPoint(20, 80));
    RebuildTabs();
}

void TOstraneForm::ShowWindowList1Click()
{
    PopUpWindowList(QPoint(50, 110));
}

void TOstraneForm::WindowListClick(QAction* entry)
{
    // For "Open" the entry has no window, sub is null and only the file dialog follows. For a
    // window entry it is the other way round.
    const bool isOpen = entry->objectName() == "Open";
    auto* sub = qobject_cast<QMdiSubWindow*>(entry->data().value<QObject*>());
    if (sub && Children().contains(sub)) {
        ShowAndMaximize(sub);
        SelectTab(sub);
    }
    if (isOpen)
        OpenImages();
}

// Tabs are matched by the window pointer, not by caption. A window that has no tab yet leaves the
// selection as it is. Signals are blocked so that following a window does not count as choosing a
// tab.
void TOstraneForm::SelectTab(QMdiSubWindow* sub)
{
    const QSignalBlocker block(TabControl1);
    for (int i = 0; i < TabControl1->count(); ++i)
        if (TabControl1->tabData(i).value<QObject*>() == sub)
            TabControl1->setCurrentIndex(i);
}

void TOstraneForm::RebuildTabs()
{
    // Setting the tabs from code does not run the tab handlers.
    const QSignalBlocker block(TabControl1);
    while (TabControl1->count() > 0)
        TabControl1->removeTab(0);
    QMdiSubWindow* active = MdiArea->activeSubWindow();
    for (QMdiSubWindow* sub : Children()) {
        // The tab index matches the order of Children() only at this moment, so the window is
        // stored with the tab and later read from there.
        const int i = TabControl1->addTab(Escaped(sub->windowTitle()));
        TabControl1->setTabData(i, QVariant::fromValue(static_cast<QObject*>(sub)));
        if (sub == active)
            TabControl1->setCurrentIndex(i);
    }
}

// show() brings back a hidden window first. Making it active leads on to SubWindowActivated, which
// moves the tab and exchanges the menus.
void TOstraneForm::ShowAndMaximize(QMdiSubWindow* sub)
{
    sub->show();
    sub->showMaximized();
    MdiArea->setActiveSubWindow(sub);
}

// Works on the current index, so the caller has to select the tab beforehand. With no tab selected
// nothing happens.
void TOstraneForm::TabControl1Change()
{
    const int i = TabControl1->currentIndex();
    if (i < 0)
        return;
    auto* sub = qobject_cast<QMdiSubWindow*>(TabControl1->tabData(i).value<QObject*>());
    if (sub && Children().contains(sub))
        ShowAndMaximize(sub);
}

void TOstraneForm::TabControl1MouseDown(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        TabControl1Change();
    else
        ShowWindowList1Click();
}

// A press with any button but the left opens the window list. Returning true keeps it from the tab
// bar, which therefore neither changes tabs nor emits tabBarClicked for it.
bool TOstraneForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TabControl1 && event->type() == QEvent::MouseButtonPress) {
        const auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton) {
            const Qt::MouseButton b = me->button();
            kp::Guarded([&] { TabControl1MouseDown(b); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TOstraneForm::SubWindowActivated(QMdiSubWindow* sub)
{
    // Null comes when the frame itself loses the focus: the menus stay.
    if (!sub)
        return;
    // Whatever brought the window forward, its tab follows.
    SelectTab(sub);
    // When the frame gets the focus back, Qt reports the same window again; its menus are still in
    // the bar and FormActivate is not repeated.
    if (sub == lastActive_)
        return;
    lastActive_ = sub;
    // The cast gives null for zoom and value table. MergeMenus then takes the previous image
    // window's menus away and adds none.
    auto* window = qobject_cast<TFormBildausschnitt*>(sub);
    MergeMenus(window);
    if (window)
        kp::Guarded([window] { window->FormActivate(); });
}

// removeAction only takes the entry off the bar and does not delete the menu. Since each menu goes
// directly in front of "&Windows", their order is kept: A and then B give File, A, B, Windows,
// Help.
void TOstraneForm::MergeMenus(TFormBildausschnitt* window)
{
    for (QAction* a : mergedMenus_)
        menuBar()->removeAction(a);
    mergedMenus_.clear();
    if (!window)
        return;
    // The image window's menus stand between the file menu and "&Windows".
    for (QMenu* m : window->MainMenu1) {
        menuBar()->insertAction(windowsMenuAction_, m->menuAction());
        mergedMenus_.push_back(m->menuAction());
    }
}

// Needed before a window is freed, as mergedMenus_ would otherwise keep actions of menus that are
// gone. Clearing lastActive_ also stops a later window at the same address from being taken for
// this one. For a window that was not the last active one there is nothing to undo.
void TOstraneForm::ChildClosing(TFormBildausschnitt* window)
{
    if (lastActive_ == window) {
        MergeMenus(nullptr);
        lastActive_ = nullptr;
    }
}

// ---------------------------------------------------------------------------
// History

void TOstraneForm::AddToHistory(const std::string& path)
{
    ::AddToHistory(History, path);
    RebuildHistoryMenu();
}

void TOstraneForm::RebuildHistoryMenu()
{
    // Clearing deletes the old entries together with their connections, so each rebuild starts
    // afresh.
    Opennew1->clear();
    for (const std::string& path : History) {
        QAction* a = Opennew1->addAction(Escaped(kp::PathToQ(path)));
        a->setData(kp::PathToQ(path));
        // The handler keeps its own copy, because History can change while the entry exists.
        const std::string p = path;
        connect(a, &QAction::triggered, this, Handler([this, p] { HistoryClick(p); }));
    }
}

void TOstraneForm::HistoryClick(const std::string& path)
{
    // A history entry does not open its file directly: it presets the dialog with the name and
    // folder, and the user confirms or chooses another file there.
    OpenDialog1.fileName = path;
    OpenDialog1.initialDir = kp::ExtractFilePath(path);
    OpenImages();
}

void TOstraneForm::LoadHistory()
{
    const std::string path = kp::ProgramFile("set/history.ini");
    if (!kp::FileExists(path)) {
        kp::ShowMessage(" Can not open " + path);
        return;
    }
    kp::TStringList lines;
    lines.LoadFromFile(path);
    History = HistoryFromLines(lines.Lines());
    RebuildHistoryMenu();
    // The first line is also proposed in the open dialog. An empty file or an empty first line
    // leaves the dialog without a proposal.
    if (lines.Count() >= 1 && !lines[0].empty()) {
        OpenDialog1.fileName = lines[0];
        OpenDialog1.initialDir = kp::ExtractFilePath(lines[0]);
    }
}

void TOstraneForm::SaveHistory()
{
    // An empty history writes nothing, so a file from an earlier run stays as it was.
    if (History.empty())
        return;
    kp::TStringList lines;
    for (const std::string& l : HistoryToLines(History))
        lines.Add(l);
    const std::string path = kp::ProgramFile("set/history.ini");
    // The folder may not exist yet on a first run, so it is made before the file is written.
    kp::ForceDirectories(kp::ExtractFileDir(path));
    const kp::TWriteResult written = lines.SaveToFile(path);
    if (!written)
        kp::ShowMessage(written.Message(" Can not write " + path));
}

// ---------------------------------------------------------------------------
// Timers

void TOstraneForm::Timer1Timer()
{
    // Switched off before the list is shown: the menu's event loop goes on delivering timer
    // events, and the timer would fire again every 500 ms behind it.
    Timer1.SetEnabled(false);
    UpdateWindowList();
}

void TOstraneForm::Timer2Timer()
{
    // Also made single-shot first, since opening files shows message boxes and menus with event
    // loops of their own.
    Timer2.SetEnabled(false);
    for (const std::string& a : arguments_) {
        // A missing file is reported and the next argument is tried, while a compressed one ends
        // the loop as in OpenImages.
        if (!kp::FileExists(a)) {
            kp::ShowMessage(kp::OpenFailureText(a, NoSuchFileMessage(a)));
            continue;
        }
        CurrentFileName = a;
        if (OpenOneFile(a) == OpenResult::Compressed)
            return;
    }
    OpenDialog1.initialDir = kp::ExtractFilePath(CurrentFileName);
}

// ---------------------------------------------------------------------------
// Closing

void TOstraneForm::FileExit()
{
    close();
}

// First stage of closing, before any window is torn down: Closing makes UpdateWindowList return at
// once, and the timers are stopped so that none fires while the windows ask their questions.
void TOstraneForm::FormClose()
{
    Closing = 1;
    ProgramClosing = 1;
    // Windows closed from now on start no window-list pop-up.
    Timer1.SetEnabled(false);
    Timer1.SetInterval(0);
    Timer2.SetEnabled(false);
    if (BlinkForm1)
        BlinkForm1->Timer1.SetEnabled(false);
}

// Last stage, after every Teardown. OpenWindows holds plain pointers, so clearing it deletes no
// window; that happens in the destructor. The report form has its turn while ReportList still
// holds its rows.
void TOstraneForm::FormDestroy()
{
    SaveHistory();
    ProgramClosing = 1;
    LoaderImage->CloseFile();
    OpenWindows.clear();
    ImageList.clear();
    if (ReportForm1)
        ReportForm1->FormDestroy();
    ReportList.clear(); // DeleteReportRows
}

void TOstraneForm::closeEvent(QCloseEvent* event)
{
    // The work is done on the first close only; a later close event is simply accepted and does
    // not emit Ended again.
    if (!closed_) {
        kp::Guarded([this] { FormClose(); });
        // Every window asks its question before anything is freed.
        const std::vector<TFormBildausschnitt*> windows = OpenWindows;
        for (TFormBildausschnitt* w : windows)
            kp::Guarded([w] { w->Teardown(); });
        kp::Guarded([this] { FormDestroy(); });
        closed_ = true;
        // The frame's own windows and the help viewer, which has no parent,
        // would otherwise stay on the screen after it.
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isWindow())
                w->close();
        if (THelpViewer* help = THelpViewer::Instance())
            help->close();
        event->accept();
        emit Ended();
        return;
    }
    event->accept();
}

// ---------------------------------------------------------------------------
// Window menu

void TOstraneForm::ArrangeIcons1Click()
{
    // Lines up the minimised windows from the left along the bottom edge. In an area 700 high, two
    // windows of 160 x 30 go to (0, 670) and (160, 670).
    int x = 0;
    const int bottom = MdiArea->viewport()->height();
    for (QMdiSubWindow* sub : Children()) {
        if (!sub->isMinimized())
            continue;
        sub->move(x, bottom - sub->height());
        x += sub->width();
    }
}

void TOstraneForm::Cascade1Click()
{
    MdiArea->cascadeSubWindows();
}

// Vertical gives columns side by side, otherwise rows one above the other. In an area of 1000 x
// 600 three windows become columns 333 wide at 0, 333 and 666, with one pixel left over by the
// integer division, or rows 200 high. Hidden and minimised windows take no share.
void TOstraneForm::TileChildren(bool vertical)
{
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* sub : Children())
        if (sub->isVisible() && !sub->isMinimized())
            shown.push_back(sub);
    // Also keeps the divisions below from dividing by zero.
    if (shown.isEmpty())
        return;
    const QRect area = MdiArea->viewport()->rect();
    const int n = static_cast<int>(shown.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = shown[i];
        // Back to normal state first, because leaving the maximised state restores the old
        // geometry and would undo the one set below.
        sub->showNormal();
        if (vertical) {
            const int w = area.width() / n;
            sub->setGeometry(i * w, 0, w, area.height());
        } else {
            const int h = area.height() / n;
            sub->setGeometry(0, i * h, area.width(), h);
        }
    }
}

void TOstraneForm::Tile1Click()
{
    TileChildren(false);
}
void TOstraneForm::Tilevertical1Click()
{
    TileChildren(true);
}

void TOstraneForm::Minimizeactiv1Click()
{
    if (QMdiSubWindow* sub = MdiArea->activeSubWindow())
        sub->showMinimized();
}

void TOstraneForm::Minimizeall1Click()
{
    for (QMdiSubWindow* sub : Children())
        sub->showMinimized();
    // Comes after the loop, since only windows already minimised are lined up.
    ArrangeIcons1Click();
}

void TOstraneForm::ShowAll1Click()
{
    // Restores minimised and maximised windows and also shows hidden ones, so that the cascade
    // that follows takes in all of them.
    for (QMdiSubWindow* sub : Children())
        sub->showNormal();
    Cascade1Click();
}

void TOstraneForm::Next1Click()
{
    MdiArea->activateNextSubWindow();
}
void TOstraneForm::Previous1Click()
{
    MdiArea->activatePreviousSubWindow();
}
