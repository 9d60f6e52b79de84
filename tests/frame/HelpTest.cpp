/*
 * Checks the help system from its pure logic up to the widgets. The logic tests feed tables of
 * inputs to the functions that map context numbers to topics or pop-ups, resolve paths and links,
 * and place a pop-up on the screen. The viewer tests then show real pop-ups, press F1 on widgets
 * and ask for topics while the help file is missing or damaged, reading the outcome from the
 * current pop-up or the scripted message boxes.
 */
#include "FrameTestSupport.h"

#include "frame/AboutBox.h"
#include "frame/FormBildausschnitt.h"
#include "frame/HelpLogic.h"
#include "frame/HelpViewer.h"
#include "platform/File.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

TEST(HelpLogic, ContextNumbersOpenPagesOrPopups)
{
    const std::string help = "help\\mordah.chm::/";
    // Contexts 0 and 99 have no page of their own and fall back to the astrometry page, the same
    // as context 1.
    struct Row {
        int context;
        THelpAction::Kind kind;
        std::string text;
    } rows[] = {
        {1, THelpAction::Topic, help + "astrom.htm"},
        {2, THelpAction::Topic, help + "report1.htm"},
        {3, THelpAction::Topic, help + "blink.htm"},
        {0, THelpAction::Topic, help + "astrom.htm"},
        {99, THelpAction::Topic, help + "astrom.htm"},
        {1021, THelpAction::Popup, "Input the Drive Letter of the CD-Rom Drive, which contains the Guide CD"},
        {1025, THelpAction::Popup, "You can click with the right mouse button in this edit field and copy the text"},
        {1026, THelpAction::Popup, "Click this Button to close the form"},
    };
    for (const Row& r : rows) {
        const THelpAction a = HelpForContext(r.context);
        EXPECT_EQ(a.kind, r.kind) << r.context;
        EXPECT_EQ(a.text, r.text) << r.context;
    }
}

TEST(HelpLogic, HelpPathsResolveAgainstTheProgramFolder)
{
    // The text before "::/" names the help file and the rest the page inside it. Backslashes
    // become slashes, and the file is taken relative to the given folder.
    THelpLocation main = ResolveHelpPath("/opt/kestrava/", HelpMainPage);
    EXPECT_EQ(main.file, "/opt/kestrava/help/mordah.chm");
    EXPECT_EQ(main.page, "view1.html");
    // Every help request reads the one help file of the program folder.
    for (const std::string& path : {HelpForContext(1).text, HelpForContext(2).text, HelpForContext(3).text,
                                    std::string(HelpFileInfoPage), std::string(HelpBlinkPage)})
        EXPECT_EQ(ResolveHelpPath("/opt/kestrava/", path).file, "/opt/kestrava/help/mordah.chm") << path;
    EXPECT_EQ(ResolveHelpPath("/opt/kestrava/", HelpFileInfoPage).page, "fileinfo.htm");
    // Without "::/" there is no page part, so the page stays empty.
    EXPECT_EQ(ResolveHelpPath("/opt/kestrava/", "help\\mordah.chm").page, "");
}

TEST(HelpLogic, LinksInsidePagesStayInTheHelpFile)
{
    // A relative link starts from the folder of the current page: "../b.htm#part" seen from
    // "sub/a.htm" gives "b.htm", with the fragment dropped. A leading slash starts at the root of
    // the help file, and a link that climbs above that root gives an empty page.
    struct Row {
        const char* current;
        const char* link;
        const char* page;
    } rows[] = {
        {"sub/a.htm", "../b.htm#part", "b.htm"},
        {"a.htm", "c/d.htm", "c/d.htm"},
        {"sub/a.htm", "/e.htm", "e.htm"},
        {"a.htm", "ms-its:mordah.chm::/f.htm", "f.htm"},
        {"a.htm", "../../x.htm", ""},
        {"", "/view1.html", "view1.html"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ResolveHelpLink(r.current, r.link), r.page) << r.current << " + " << r.link;
}

TEST(HelpLogic, PopupPositionStaysAwayFromTheEdges)
{
    // The point is held between 250 and w - 250 across and between 200 and h - 200 down. For 1920
    // x 1080 the far corner becomes 1670, 880. On a 400 x 300 screen the upper bounds are 150 and
    // 100, below the lower ones, and the lower ones win.
    struct Row {
        int x, y, w, h, wantX, wantY;
    } rows[] = {
        {0, 0, 1920, 1080, 250, 200},        // top-left corner
        {1920, 1080, 1920, 1080, 1670, 880}, // far corner
        {900, 500, 1920, 1080, 900, 500},    // inside: unchanged
        {300, 300, 400, 300, 250, 200},      // bounds cross: the lower one holds
    };
    for (const Row& r : rows) {
        int x = r.x, y = r.y;
        ClampHelpPopupPosition(x, y, r.w, r.h);
        EXPECT_EQ(x, r.wantX);
        EXPECT_EQ(y, r.wantY);
    }
}

TEST(HelpLogic, PopupLiesWhollyOnTheScreen)
{
    // The pop-up is centred on x and starts at y, then is moved onto the screen. In the second row
    // 1350 - 295 = 1055 would end at 1645, so left becomes 1600 - 590 = 1010. In the third 800 +
    // 260 passes 1000, so top becomes 740. If the pop-up is larger than the screen, the left and
    // top edges take precedence.
    struct Row {
        int x, y, w, h, sw, sh, left, top;
    } rows[] = {
        {250, 200, 590, 60, 1600, 1000, 0, 200},     // left edge: centring would start at -45
        {1350, 800, 590, 60, 1600, 1000, 1010, 800}, // right edge: would end at 1645
        {800, 800, 300, 260, 1600, 1000, 650, 740},  // taller than the room below the point
        {800, 500, 300, 60, 1600, 1000, 650, 500},   // room enough: centred under the point
        {250, 200, 900, 700, 800, 600, 0, 0},        // larger than the screen: left and top stay on it
    };
    for (const Row& r : rows) {
        // No row expects -1, so an output that was not set is noticed.
        int left = -1, top = -1;
        PlaceHelpPopup(r.x, r.y, r.w, r.h, r.sw, r.sh, left, top);
        EXPECT_EQ(left, r.left) << r.x << "," << r.y;
        EXPECT_EQ(top, r.top) << r.x << "," << r.y;
    }
}

TEST(HelpViewer, EveryPopupLiesOnTheScreenAtItsFourCorners)
{
    ft::FrameFixture f;
    kt::TempDir dir;
    const std::string path = dir.file("h.st7");
    ft::WriteSbig(path, 40, 30, [](int, int) { return uint16_t(100); });
    f.Open({path});
    TFormBildausschnitt* w = f.Windows().at(0);
    const QRect area = QGuiApplication::primaryScreen()->geometry();
    // Grows to 440 characters without a line break, as a long file path would, to test a text that
    // may not fit on one line.
    std::string wide = "Bitmap saved in File";
    for (int i = 0; i < 20; ++i)
        wide += " /home/observer/scans";
    // Covers the ways a pop-up comes up: the window's help items, context numbers without a parent
    // widget, and a direct call with a long text.
    const std::vector<std::function<void()>> popups{
        [w] { w->Help3Click(); },
        [w] { w->Help4Click(); },
        [w] { w->Help5Click(); },
        [] { ShowHelpContext(1021, nullptr); },
        [] { ShowHelpContext(1025, nullptr); },
        [] { ShowHelpContext(1026, nullptr); },
        [&] { ShowHelpPopup(w, wide); },
    };
    for (const QPoint corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
        QCursor::setPos(corner);
        // Some platforms ignore a request to move the cursor; the pop-ups would then be tested at
        // the wrong place, so the test stops here.
        ASSERT_EQ(QCursor::pos(), corner);
        for (size_t i = 0; i < popups.size(); ++i) {
            popups[i]();
            THelpPopup* p = THelpPopup::Current();
            ASSERT_NE(p, nullptr);
            // frameGeometry and the screen's geometry are both in global coordinates, so they can
            // be compared directly.
            EXPECT_TRUE(area.contains(p->frameGeometry()))
                << "pop-up " << i << " at " << corner.x() << "," << corner.y() << ": " << p->frameGeometry().x() << ","
                << p->frameGeometry().y() << " " << p->frameGeometry().width() << "x" << p->frameGeometry().height();
            // Nothing of the text is cut off.
            if (!p->wordWrap()) {
                // Only for text on a single line: wrapped text may rightly be narrower than its
                // size hint.
                EXPECT_GE(p->width(), p->sizeHint().width()) << "pop-up " << i;
            }
            p->close();
            // Delivers the events that the close posted before the next pop-up is shown.
            ft::ProcessEvents();
        }
    }
}

TEST(HelpViewer, MissingOrDamagedHelpFileIsReportedNotShown)
{
    ft::EnsureApplication();
    kp::ScopedScriptedDialogs dialogs;
    // Removes the folder in the program folder of the tests, so the outcome does not depend on
    // what an earlier test left there.
    std::filesystem::remove_all(kp::ProgramFile("help"));
    const std::string file = kp::ProgramFolder() + "help/mordah.chm";

    ShowHelpTopic(nullptr, HelpMainPage);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0], " The help file " + file + " was not found or can not be read, no help is shown ");
    // The viewer may not exist yet or may be left hidden by an earlier test; both are fine as long
    // as nothing is visible.
    EXPECT_TRUE(!THelpViewer::Instance() || !THelpViewer::Instance()->isVisible());

    // A file of that name that is no help file at all.
    kp::ForceDirectories(kp::ProgramFile("help"));
    // The file can be opened but its content is no help file, so this reaches the check of the
    // content. The message is the same as for a missing file.
    ASSERT_TRUE(kp::WriteWholeFile(file, std::string(5000, '\x5a')));
    dialogs.Reset();
    ShowHelpTopic(nullptr, HelpBlinkPage);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0], " The help file " + file + " was not found or can not be read, no help is shown ");
    EXPECT_TRUE(!THelpViewer::Instance() || !THelpViewer::Instance()->isVisible());
    std::filesystem::remove_all(kp::ProgramFile("help"));

    // The report window's context looks in the same place.
    dialogs.Reset();
    // Context 2 leads to a topic and not a pop-up, so it must end in the same message, now that
    // the folder is gone again.
    ShowHelpContext(2, nullptr);
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{" The help file " + file +
                                                           " was not found or can not be read, no help is shown "});
}

TEST(HelpViewer, PopupShowsTheTextAtTheClampedCursorAndClosesOnAClick)
{
    ft::EnsureApplication();
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->geometry();

    ShowHelpPopupAt(nullptr, "Click this Button to close the form", area.topLeft());
    THelpPopup* p = THelpPopup::Current();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->text(), "Click this Button to close the form");
    // The top-left corner itself is too close to the edges, so the anchor moves in by the margins
    // of 250 and 200.
    EXPECT_EQ(p->Anchor(), area.topLeft() + QPoint(250, 200));
    EXPECT_EQ(p->palette().color(QPalette::Window), QColor(85, 255, 255));
    EXPECT_EQ(p->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_TRUE(p->font().bold());
    EXPECT_EQ(p->font().pointSize(), 10);
    EXPECT_EQ(p->margin(), 15);

    // A second pop-up replaces the first.
    ShowHelpPopupAt(nullptr, "second", area.bottomRight());
    ft::ProcessEvents();
    ASSERT_NE(THelpPopup::Current(), nullptr);
    EXPECT_EQ(THelpPopup::Current()->text(), "second");
    // QRect::bottomRight() is one pixel short of left + width and top + height, so the limits are
    // computed from the size. On a screen 1600 wide, starting at 0, x moves from 1599 to 1350.
    EXPECT_EQ(THelpPopup::Current()->Anchor(),
              QPoint(area.left() + area.width() - 250, area.top() + area.height() - 200));

    QTest::mouseClick(THelpPopup::Current(), Qt::LeftButton);
    ft::ProcessEvents();
    // Current() must return null after the close, not a pointer to the deleted pop-up.
    EXPECT_EQ(THelpPopup::Current(), nullptr);
}

TEST(AboutBox, ShowsTheProgramAndF1OnOkExplainsIt)
{
    ft::EnsureApplication();
    // The key filter has to be in place before the first F1, since it is what turns the key into a
    // help request.
    InstallHelpKeyFilter();
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), "Info");
    EXPECT_EQ(box.size(), QSize(478, 382));
    EXPECT_EQ(box.ProductNameValue->text(), "Kestrava");
    EXPECT_EQ(box.Vers_Nr->text(), "0.2");
    EXPECT_EQ(box.Label1->text(), "A program to view and evealuate drift scan images ");
    EXPECT_EQ(box.Label2->text(), " ST-7/8 SBIG uncompressed file format and FITS files");
    EXPECT_TRUE(box.Edit3->isReadOnly());
    EXPECT_TRUE(box.OKButton->isDefault());

    box.show();
    box.activateWindow();
    box.OKButton->setFocus();
    ft::ProcessEvents();
    // The key goes straight to the button; the expected text is the one that context 1026 has in
    // the table above.
    QTest::keyClick(box.OKButton, Qt::Key_F1);
    ASSERT_NE(THelpPopup::Current(), nullptr);
    EXPECT_EQ(THelpPopup::Current()->text(), "Click this Button to close the form");
    ft::ProcessEvents();

    // F1 on the home-page field: its own text.
    box.Edit1->setFocus();
    QTest::keyClick(box.Edit1, Qt::Key_F1);
    ASSERT_NE(THelpPopup::Current(), nullptr);
    EXPECT_EQ(THelpPopup::Current()->text(),
              "You can click with the right mouse button in this edit field and copy the text");
    THelpPopup::Current()->close();

    QTest::mouseClick(box.OKButton, Qt::LeftButton);
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST(HelpViewer, F1OnTheOpenImageListMenuAsksForTheBlinkPage)
{
    kt::TempDir dir;
    ft::FrameFixture f;
    const std::string path = dir.file("a.st7");
    ft::WriteSbig(path, 8, 6, [](int, int) { return uint16_t(0); });
    f.Open({path});
    // With the folder gone, the request must end in a message that the test can read, and no
    // viewer opens.
    std::filesystem::remove_all(kp::ProgramFile("help"));
    f.dialogs.Reset();
    QMenu* list = f.Windows().at(0)->findChild<QMenu*>("ImageList1");
    ASSERT_NE(list, nullptr);
    // popup() returns at once, where exec() would block until the menu closed and the key could
    // not be sent.
    list->popup(f.frame->mapToGlobal(QPoint(40, 40)));
    ft::ProcessEvents();
    // F1 has to be pressed while the menu is really open, otherwise the test would say nothing
    // about open menus.
    ASSERT_EQ(QApplication::activePopupWidget(), list);
    QTest::keyClick(list, Qt::Key_F1);
    list->close();
    // Context 3: the blink page of the help file, missing here.
    const std::string file = kp::ProgramFolder() + "help/mordah.chm";
    // The message names only the help file, so the page behind context 3 is checked separately.
    EXPECT_EQ(HelpForContext(3).text, "help\\mordah.chm::/blink.htm");
    EXPECT_EQ(f.dialogs.Messages(), (std::vector<std::string>{" The help file " + file +
                                                              " was not found or can not be read, no help is shown "}));
}

} // namespace
