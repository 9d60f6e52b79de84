/*
 * Carries a help request from a key or menu to the screen. A context number is looked up and goes
 * either to the pop-up or to the one browser window, which reads its pages from an open help file
 * through its resource hook. The window and the current pop-up are held in file-wide guarded
 * pointers that become null when the widget is destroyed. Clicked links and embedded resources
 * pass through the same path resolution, so page names are always taken from the root of the help
 * file.
 */
#include "frame/HelpViewer.h"

#include "frame/HelpLogic.h"
#include "platform/Dialogs.h"
#include "platform/HandlerGuard.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"

#include <chm_lib.h>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace {

// A page larger than this is a damaged file, not help text.
constexpr LONGUINT64 MaxPageBytes = 64ull << 20;

QPointer<THelpViewer> viewer;
QPointer<THelpPopup> popup;

QScreen* ScreenFor(const QPoint& cursor, QWidget* caller)
{
    // The screen under the cursor comes first, then the caller's, then the primary one; the result
    // can still be null when there is no screen at all.
    if (QScreen* s = QGuiApplication::screenAt(cursor))
        return s;
    if (caller && caller->screen())
        return caller->screen();
    return QGuiApplication::primaryScreen();
}

} // namespace

// ---------------------------------------------------------------------------

std::unique_ptr<TChmFile> TChmFile::Open(const std::string& path)
{
    if (!kp::FileExists(path))
        return nullptr;
    chmFile* h = chm_open(path.c_str());
    if (!h)
        return nullptr;
    // The constructor is private, so std::make_unique can not be used here.
    return std::unique_ptr<TChmFile>(new TChmFile(h));
}

// An object exists only for a successfully opened handle and can not be copied, so each handle is
// closed exactly once.
TChmFile::~TChmFile()
{
    chm_close(handle_);
}

bool TChmFile::Read(const std::string& page, std::string& bytes) const
{
    // Objects inside a CHM file are named from the root with a leading '/', while page names are
    // kept without it.
    const std::string object = "/" + page;
    chmUnitInfo ui{};
    if (chm_resolve_object(handle_, object.c_str(), &ui) != CHM_RESOLVE_SUCCESS)
        return false;
    // Tested before the buffer is allocated, since the length comes from the file itself; the
    // limit is 64 * 1024 * 1024 = 67108864 bytes.
    if (ui.length > MaxPageBytes)
        return false;
    bytes.assign(static_cast<size_t>(ui.length), '\0');
    if (ui.length == 0)
        return true;
    const LONGINT64 got = chm_retrieve_object(handle_, &ui, reinterpret_cast<unsigned char*>(bytes.data()), 0,
                                              static_cast<LONGINT64>(ui.length));
    // A short read counts as failure, but bytes has been resized by then, so its content is of use
    // only when the result is true.
    return got == static_cast<LONGINT64>(ui.length);
}

// ---------------------------------------------------------------------------

THelpViewer::THelpViewer()
{
    setObjectName("HelpViewer");
    // Closing only hides the window; it keeps its open help file and is shown again for the next
    // topic.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Links are followed inside the help file only.
    setOpenLinks(false);
    // The target is read once as a test, so a dead link leaves the current page standing.
    // setSource then has the page loaded through loadResource, which also moves page_ on.
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        kp::Guarded([&] {
            if (!link.isRelative() && link.scheme() != "chm")
                return;
            const std::string page = ResolveHelpLink(page_, kp::FromQ(link.toString(QUrl::RemoveScheme)));
            std::string bytes;
            if (page.empty() || !chm_ || !chm_->Read(page, bytes))
                return;
            QUrl url;
            url.setScheme("chm");
            url.setPath("/" + kp::ToQ(page));
            url.setFragment(link.fragment());
            setSource(url);
        });
    });
    resize(760, 600);
}

THelpViewer* THelpViewer::Instance()
{
    return viewer;
}

bool THelpViewer::ShowPage(QWidget*, const std::string& file, const std::string& page)
{
    if (!viewer)
        viewer = new THelpViewer;
    THelpViewer& v = *viewer;
    // The file is opened again only when the name changes or the last attempt failed; a failed
    // open leaves chm_ null, so the next request tries afresh.
    if (!v.chm_ || v.fileName_ != file) {
        v.chm_ = TChmFile::Open(file);
        v.fileName_ = file;
        if (!v.chm_) {
            kp::ShowMessage(" The help file " + file + " was not found or can not be read, no help is shown ");
            return false;
        }
    }
    std::string bytes;
    if (page.empty() || !v.chm_->Read(page, bytes)) {
        kp::ShowMessage(" The page " + page + " is not in the help file " + file + " ");
        return false;
    }
    v.page_ = page;
    v.setWindowTitle(kp::PathToQ(kp::ExtractFileName(file)) + " - " + kp::ToQ(page));
    QUrl url;
    url.setScheme("chm");
    url.setPath("/" + kp::ToQ(page));
    v.setSource(url);
    v.show();
    v.raise();
    v.activateWindow();
    return true;
}

// The text browser calls this for the page itself as well as for images and style sheets in it. An
// invalid QVariant means that nothing was found.
QVariant THelpViewer::loadResource(int type, const QUrl& name)
{
    if (!chm_)
        return {};
    if (name.scheme() != "chm" && !name.isRelative())
        return {}; // nothing outside the help file is fetched
    const std::string page = ResolveHelpLink("", kp::FromQ(name.path()));
    std::string bytes;
    if (page.empty() || !chm_->Read(page, bytes))
        return {};
    // page_ is the base for relative links, so loading an image must not change it.
    if (type == QTextDocument::HtmlResource)
        page_ = page;
    // This constructor copies the data, which is needed because bytes ends with this call.
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// ---------------------------------------------------------------------------

THelpPopup::THelpPopup() : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName("HelpPopup");
    // Closing deletes the label; that also empties the guarded pointer and takes the
    // application-wide event filter away.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(85, 255, 255));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setMargin(15);
    QFont f = QApplication::font();
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(10);
    f.setBold(true);
    setFont(f);
    setTextFormat(Qt::PlainText);
    // Armed from the next turn of the event loop: the key or click that asked
    // for the pop-up must not close it.
    QTimer::singleShot(0, this, [this] { qApp->installEventFilter(this); });
}

THelpPopup* THelpPopup::Current()
{
    return popup;
}

THelpPopup* THelpPopup::Show(const std::string& text, const QPoint& cursor, QWidget* caller)
{
    // At most one pop-up stands at a time. The old one is deleted later by the event loop, but
    // popup already points to the new one by then.
    if (popup)
        popup->close();
    auto* p = new THelpPopup;
    p->setText(kp::ToQ(text));
    const QScreen* screen = ScreenFor(cursor, caller);
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 800, 600);
    // The placing functions count from the screen's own corner. On a screen starting at 1920, a
    // cursor at 2000 gives x = 80, clamped to 250, and the anchor becomes 2170.
    int x = cursor.x() - area.left();
    int y = cursor.y() - area.top();
    ClampHelpPopupPosition(x, y, area.width(), area.height());
    p->anchor_ = QPoint(area.left() + x, area.top() + y);
    // The whole text on one line where the screen is wide enough, else broken
    // into lines as wide as the screen.
    QSize size = p->sizeHint();
    if (size.width() > area.width()) {
        p->setWordWrap(true);
        size = QSize(area.width(), p->heightForWidth(area.width()));
    }
    p->resize(size);
    int left = 0;
    int top = 0;
    PlaceHelpPopup(x, y, p->width(), p->height(), area.width(), area.height(), left, top);
    p->move(area.left() + left, area.top() + top);
    p->show();
    popup = p;
    return p;
}

// Returning false lets the closing click or key go on to its own target as well.
bool THelpPopup::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::ApplicationDeactivate:
        close();
        break;
    default:
        break;
    }
    return false;
}

// ---------------------------------------------------------------------------

void ShowHelpTopic(QWidget* caller, const std::string& helpPath)
{
    const THelpLocation loc = ResolveHelpPath(kp::ProgramFolder(), helpPath);
    THelpViewer::ShowPage(caller, loc.file, loc.page);
}

void ShowHelpPopup(QWidget* caller, const std::string& text)
{
    ShowHelpPopupAt(caller, text, QCursor::pos());
}

void ShowHelpPopupAt(QWidget* caller, const std::string& text, const QPoint& cursor)
{
    THelpPopup::Show(text, cursor, caller);
}

void ShowHelpContext(int context, QWidget* caller)
{
    const THelpAction a = HelpForContext(context);
    if (a.kind == THelpAction::Popup)
        ShowHelpPopup(caller, a.text);
    else
        ShowHelpTopic(caller, a.text);
}

namespace {

// 0 stands for "no context": a null object, a missing property and a value that is not a number
// all end up there.
int HelpContextOf(const QObject* o)
{
    const QVariant v = o ? o->property("helpContext") : QVariant();
    return v.isValid() ? v.toInt() : 0;
}

class THelpKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The type is tested first because only then is the cast to QKeyEvent valid.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
            return false;
        int context = 0;
        QWidget* caller = QApplication::activeWindow();
        // An open menu is asked before the focus: its highlighted item, then the action that opens
        // it, then the menu. If all give 0, the search goes on from the focused widget up through
        // its parents.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // The item under the cursor, else the menu itself.
            context = HelpContextOf(menu->activeAction());
            if (context == 0)
                context = HelpContextOf(menu->menuAction());
            if (context == 0)
                context = HelpContextOf(menu);
        }
        if (context == 0) {
            for (QWidget* w = QApplication::focusWidget(); w && context == 0; w = w->parentWidget())
                context = HelpContextOf(w);
        }
        // Without a context F1 is passed on, so a widget may still use the key; with one it is
        // consumed here.
        if (context == 0)
            return false;
        kp::Guarded([&] { ShowHelpContext(context, caller); });
        return true;
    }
};

} // namespace

void InstallHelpKeyFilter()
{
    static THelpKeyFilter* filter = nullptr;
    // Before the application object exists nothing is installed and filter stays null, so a later
    // call can still succeed. Once set, further calls do nothing, which keeps one F1 from being
    // answered twice.
    if (filter || !qApp)
        return;
    filter = new THelpKeyFilter(qApp);
    qApp->installEventFilter(filter);
}
