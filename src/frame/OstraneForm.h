// The MDI frame: opens images into image windows, keeps the history of opened
// files, shows the window list as a pop-up menu and as a row of tabs, runs the
// window menu, and owns what all image windows share (the loader image, the
// display record, the lists of windows, the calibration lines).
#pragma once
#include "astrometry/ReportRows.h"
#include "files/BildN.h"
#include "platform/Dialogs.h"
#include "platform/qt/Timer.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The message for an image named on the command line that does not exist.
std::string NoSuchFileMessage(const std::string& path);

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabBar;
class QToolButton;
class TFormBildausschnitt;
class TOKBottomDlg;
class TFormZoom;
class TFormWerte;
class TChartForm1a;
class TAboutBox;
class TImageListForm1;
class TBlinkForm1;
class TReportForm1;
class TFormAstrometrie;
class TFormSettAstrom;
class TFileInfoForm;
class TShowFitsForm;
class TCharonStartForm;

// The display background and range shared by all image windows: the active
// window writes its edits' values, every rendering reads them.
struct TDisplayRange {
    int Background = 0;
    int Range = 0;
};

class TOstraneForm : public QMainWindow {
    Q_OBJECT
public:
    // arguments: the command line after the program name.
    explicit TOstraneForm(std::vector<std::string> arguments, QWidget* parent = nullptr);
    ~TOstraneForm() override;

    // The forms the entry point creates after the frame, in their order.
    void CreateForms();
    // Starts the window-list timer and, with a command line, the command-line
    // timer; run once every form exists.
    void StartTimers();

    // --- Components ---
    QWidget* SpeedPanel;
    QToolButton* OpenBtn;
    QPushButton* Button1;
    QToolButton* ExitBtn;
    QToolButton* SpeedButton1;
    QTabBar* TabControl1;
    QStatusBar* StatusBar;
    QMdiArea* MdiArea;
    QMenu* FileMenu;
    QMenu* Opennew1;
    QMenu* WindowsMenu;
    QMenu* HelpMenu;
    kp::FileDialogRequest OpenDialog1;
    kp::TTimer Timer1; // the window-list timer
    kp::TTimer Timer2; // the command-line timer

    // --- Fields ---
    std::string CurrentFileName;
    int ImageCounter = 0;
    std::vector<TFormBildausschnitt*> OpenWindows;
    std::vector<TFormBildausschnitt*> ImageList;
    int Closing = 0;

    // --- Shared by the image windows ---
    std::unique_ptr<TBildN> LoaderImage;
    TDisplayRange DisplayRange;
    int ProgramClosing = 0;
    QPointer<QMenu> WindowListMenu;
    TCalibrationLines CalibrationLines;
    std::string QuarnelPath;
    int SyncReached = 0; // 1 after a synchronised scroll that reached every window

    // The auto-created forms that exist.
    TOKBottomDlg* OKBottomDlg = nullptr;
    TFormZoom* FormZoom = nullptr;
    TFormWerte* FormWerte = nullptr;
    TChartForm1a* ChartForm1a = nullptr;
    TAboutBox* AboutBox = nullptr;
    TImageListForm1* ImageListForm1 = nullptr;
    TBlinkForm1* BlinkForm1 = nullptr;
    TReportForm1* ReportForm1 = nullptr; // created on first "Create Report"

    // The report list: one row per measured object, owned here until the end.
    TReportList ReportList;
    TFormAstrometrie* FormAstrometrie = nullptr;
    TFormSettAstrom* FormSettAstrom = nullptr;
    TFileInfoForm* FileInfoForm = nullptr;
    TShowFitsForm* ShowFitsForm = nullptr;
    TCharonStartForm* CharonStartForm = nullptr;

    // The history, most recent first: the entries of "Open new".
    std::vector<std::string> History;

    // --- Handlers ---
    void OpenImages();
    bool NewImageWindow(const std::string& path); // false: no window could be made
    void UpdateWindowList();
    void ShowWindowList1Click();
    void WindowListClick(QAction* entry);
    void TabControl1Change();
    void TabControl1MouseDown(Qt::MouseButton button);
    void AddToHistory(const std::string& path);
    void HistoryClick(const std::string& path);
    void LoadHistory();
    void SaveHistory();
    void Timer1Timer();
    void Timer2Timer();
    void FileExit();
    void FormClose();
    void FormDestroy();
    void ArrangeIcons1Click();
    void Cascade1Click();
    void Tile1Click();
    void Tilevertical1Click();
    void Minimizeactiv1Click();
    void Minimizeall1Click();
    void ShowAll1Click();
    void Next1Click();
    void Previous1Click();

    // An image window that closes leaves the merged menus.
    void ChildClosing(TFormBildausschnitt* window);

    // The MDI children in the window list's order (the order of creation).
    QList<QMdiSubWindow*> Children() const;
    // The screen height the windows' geometry uses (the screen's, unless set).
    int ScreenHeight() const;
    int ScreenHeightOverride = 0;
    // Shows a pop-up menu modally at a screen position and returns the entry
    // chosen (null when none); tests replace it.
    std::function<QAction*(QMenu*, const QPoint&)> ExecPopup;
    // Runs when a new image window is registered and shown, before it counts
    // as opened; tests make a window fail there.
    std::function<void(TFormBildausschnitt&)> WindowRegistered;

signals:
    // Every window has answered its questions and let go: the program ends,
    // whatever other window of it is still about.
    void Ended();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class OpenResult { Opened, Skipped, Compressed };
    // The steps of opening one file into a new window.
    OpenResult OpenOneFile(const std::string& path);
    QMenu* BuildWindowListMenu();
    void PopUpWindowList(const QPoint& framePos);
    void RebuildTabs();
    void SelectTab(QMdiSubWindow* sub);
    void RebuildHistoryMenu();
    void SubWindowActivated(QMdiSubWindow* sub);
    void MergeMenus(TFormBildausschnitt* window);
    void TileChildren(bool vertical);
    void ShowAndMaximize(QMdiSubWindow* sub);
    void AddChild(QMdiSubWindow* sub);

    std::vector<std::string> arguments_;
    QAction* windowsMenuAction_ = nullptr;
    std::vector<QAction*> mergedMenus_;
    QPointer<QMdiSubWindow> lastActive_;
    bool closed_ = false;
};

// The end of the frame ends the application's event loop.
void EndApplicationWithFrame(TOstraneForm& frame);
