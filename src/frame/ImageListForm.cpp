/*
 * Shows the open image windows and the image list in two boxes and turns button clicks and drops
 * into changes of the frame's vectors. Fill rebuilds a box together with its row table of guarded
 * pointers, and SelectedWindows goes back from entries to windows through WindowOf, which drops
 * those no longer in OpenWindows. Both vectors are reached through pointers set from outside, and
 * a null one counts as an empty list. Drops are accepted at once but carried out from a zero-delay
 * timer, after which the boxes are refilled from the vectors.
 */
#include "frame/ImageListForm.h"

#include "frame/FormBildausschnitt.h"
#include "frame/ImageListLogic.h"
#include "platform/HandlerGuard.h"
#include "platform/qt/Latin1.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// Data role under which an entry keeps its index into rows1_ or rows2_, so its text need not be
// unique or parsed back.
constexpr int RowRole = Qt::UserRole + 1;

// Wraps a handler so that it runs through kp::Guarded. The result takes no parameters: Qt lets a
// functor take fewer arguments than the signal sends, so it fits clicked and itemDoubleClicked
// alike.
template <class F> auto Handler(F f)
{
    return [f] { kp::Guarded(f); };
}

// A drag from another application has no source object, so the cast gives null and the drop is
// refused.
bool FromListBox(const QDropEvent* e)
{
    return qobject_cast<const QListWidget*>(e->source()) != nullptr;
}

} // namespace

// ---------------------------------------------------------------------------

TImageListBox::TImageListBox(TImageListForm1* form, const char* name) : QListWidget(form), form_(form)
{
    // The name also steers behaviour: the drag and drop events below compare it with "ListBox2" to
    // decide whether this box takes drops.
    setObjectName(name);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

// Does not call the base class, so Qt's own item dropping never inserts an entry behind the row
// table's back.
void TImageListBox::dragEnterEvent(QDragEnterEvent* e)
{
    if (objectName() == "ListBox2" && form_->ListBox2DragOver(e->source()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TImageListBox::dragMoveEvent(QDragMoveEvent* e)
{
    if (objectName() == "ListBox2" && form_->ListBox2DragOver(e->source()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TImageListBox::dropEvent(QDropEvent* e)
{
    if (objectName() != "ListBox2" || !FromListBox(e)) {
        e->ignore();
        return;
    }
    // The lists are refilled from the frame's lists; nothing moves by itself.
    e->setDropAction(Qt::CopyAction);
    e->accept();
    // Acted on once the drag has ended: the lists are refilled then.
    QPointer<QObject> source = e->source();
    // The form is also the timer's context object: Qt discards the call if the form is destroyed
    // first, just as the QPointer covers a source that has gone.
    TImageListForm1* form = form_;
    QTimer::singleShot(0, form, [form, source] {
        if (source)
            kp::Guarded([&] { form->ListBox2DragDrop(source); });
    });
}

TImageListDeleteField::TImageListDeleteField(TImageListForm1* form) : QLineEdit(form), form_(form)
{
    setObjectName("Edit1");
    setText("Delete");
    setAcceptDrops(true);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::red);
    setPalette(p);
    QFont f = font();
    f.setPixelSize(19);
    setFont(f);
}

void TImageListDeleteField::dragEnterEvent(QDragEnterEvent* e)
{
    if (form_->Edit1DragOver(e->source()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TImageListDeleteField::dragMoveEvent(QDragMoveEvent* e)
{
    if (form_->Edit1DragOver(e->source()))
        e->acceptProposedAction();
    else
        e->ignore();
}

// Replaces the line edit's own drop handling, which would insert dragged text into the field.
void TImageListDeleteField::dropEvent(QDropEvent* e)
{
    if (!FromListBox(e)) {
        e->ignore();
        return;
    }
    // After a move the source view would delete its dragged rows itself; a copy leaves the rows to
    // the refill.
    e->setDropAction(Qt::CopyAction);
    e->accept();
    // Acted on once the drag has ended: closing asks questions in boxes of its own.
    QPointer<QObject> source = e->source();
    TImageListForm1* form = form_;
    QTimer::singleShot(0, form, [form, source] {
        if (source)
            kp::Guarded([&] { form->Edit1DragDrop(source); });
    });
}

// ---------------------------------------------------------------------------

TImageListForm1::TImageListForm1(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("ImageListForm1");
    setWindowTitle("Image List");
    resize(544, 375);

    ListBox1 = new TImageListBox(this, "ListBox1");
    // Several windows can be chosen here, and the button and the drops take all of them; the image
    // list below allows one at a time.
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Button1 = new QPushButton("Update List", this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton("Add selected to Syncronisized Images", this);
    Button2->setObjectName("Button2");
    Label2 = new QLabel("(Or Drag and Drop)", this);
    Label2->setObjectName("Label2");
    Label1 = new QLabel("Syncronsized Images:", this);
    Label1->setObjectName("Label1");
    QFont big = Label1->font();
    big.setPixelSize(16);
    Label1->setFont(big);
    ListBox2 = new TImageListBox(this, "ListBox2");
    ListBox2->setSelectionMode(QAbstractItemView::SingleSelection);
    // Has to follow construction: the DragOnly mode set in the box's constructor switches drops
    // off.
    ListBox2->setAcceptDrops(true);
    Button3 = new QPushButton("Clear all", this);
    Button3->setObjectName("Button3");
    Button4 = new QPushButton("Update", this);
    Button4->setObjectName("Button4");
    Edit1 = new TImageListDeleteField(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(ListBox1, 0, 0, 1, 4);
    grid->addWidget(Button1, 1, 0);
    grid->addWidget(Button2, 1, 1);
    grid->addWidget(Label2, 1, 2);
    grid->addWidget(Label1, 2, 0, 1, 4);
    grid->addWidget(ListBox2, 3, 0, 1, 4);
    grid->addWidget(Button3, 4, 0);
    grid->addWidget(Button4, 4, 1);
    grid->addWidget(Edit1, 4, 3);

    connect(Button1, &QPushButton::clicked, this, Handler([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Handler([this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, Handler([this] { Button3Click(); }));
    connect(Button4, &QPushButton::clicked, this, Handler([this] { Button4Click(); }));
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, Handler([this] { ListBox1DblClick(); }));
}

void TImageListForm1::showEvent(QShowEvent* e)
{
    // The lists may have changed since the last showing: refill both, so that
    // every entry stands for a window that is open now.
    kp::Guarded([this] {
        Button1Click();
        Button4Click();
    });
    QWidget::showEvent(e);
}

// Rebuilds a box and its row table together, so that entry k always belongs to element k. Null
// windows are skipped without using up a number: for A, null, B the entries are A with row 0 and B
// with row 1. The other pointers are dereferenced, so they must be alive.
void TImageListForm1::Fill(QListWidget* box, const std::vector<TFormBildausschnitt*>& windows)
{
    auto& rows = box == ListBox1 ? rows1_ : rows2_;
    box->clear();
    rows.clear();
    for (TFormBildausschnitt* w : windows) {
        if (!w)
            continue;
        // A window without a picture still gets an entry, with an empty path.
        const std::string path = w->Bild ? w->Bild->FileInfo.GetFileName() : std::string();
        auto* item = new QListWidgetItem(kp::PathToQ(ImageListEntryText(path, w == CallingWindow)), box);
        // Read before the append, so the size is the index the window is about to get: 0 for the
        // first entry.
        item->setData(RowRole, static_cast<int>(rows.size()));
        rows.emplace_back(w);
    }
}

// The window an entry stands for, or null when its row is out of range, its window is destroyed or
// it is no longer in OpenWindows. With OpenWindows unset every entry gives null.
TFormBildausschnitt* TImageListForm1::WindowOf(const QListWidgetItem* item) const
{
    const auto& rows = item->listWidget() == ListBox1 ? rows1_ : rows2_;
    const int row = item->data(RowRole).toInt();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return nullptr;
    TFormBildausschnitt* w = rows[static_cast<size_t>(row)];
    // Gone, or closed and waiting to be freed: stands for nothing now.
    if (!w || !OpenWindows || !ListContains(*OpenWindows, w))
        return nullptr;
    return w;
}

// Walks the box from top to bottom, so the windows come in list order, whatever order they were
// clicked in. This is also the order in which AppendMissing adds them.
std::vector<TFormBildausschnitt*> TImageListForm1::SelectedWindows(const QListWidget* box) const
{
    std::vector<TFormBildausschnitt*> out;
    for (int i = 0; i < box->count(); ++i) {
        const QListWidgetItem* item = box->item(i);
        if (!item->isSelected())
            continue;
        if (TFormBildausschnitt* w = WindowOf(item))
            out.push_back(w);
    }
    return out;
}

void TImageListForm1::Button1Click()
{
    Fill(ListBox1, OpenWindows ? *OpenWindows : std::vector<TFormBildausschnitt*>{});
}

void TImageListForm1::Button2Click()
{
    if (ImageList && OpenWindows)
        AppendMissing(*ImageList, SelectedWindows(ListBox1), *OpenWindows);
    Button4Click();
}

// Empties the frame's list itself, not just the display; the windows stay open. The row table goes
// with the box, as the two must match.
void TImageListForm1::Button3Click()
{
    if (ImageList)
        ImageList->clear();
    ListBox2->clear();
    rows2_.clear();
}

void TImageListForm1::Button4Click()
{
    Fill(ListBox2, ImageList ? *ImageList : std::vector<TFormBildausschnitt*>{});
}

// Shows the window of each selected entry, which can be more than the one double-clicked.
void TImageListForm1::ListBox1DblClick()
{
    for (TFormBildausschnitt* w : SelectedWindows(ListBox1))
        w->show();
}

// Any list widget passes here, as this only steers the drag cursor; ListBox2DragDrop checks that
// it is one of this form's two boxes.
bool TImageListForm1::ListBox2DragOver(QObject* source) const
{
    return qobject_cast<QListWidget*>(source) != nullptr;
}

bool TImageListForm1::Edit1DragOver(QObject* source) const
{
    return qobject_cast<QListWidget*>(source) != nullptr;
}

void TImageListForm1::ListBox2DragDrop(QObject* source)
{
    auto* box = qobject_cast<QListWidget*>(source);
    if (!box || (box != ListBox1 && box != ListBox2))
        return;
    // Dragging the image list onto itself adds nothing: its windows are in it.
    if (ImageList && OpenWindows)
        AppendMissing(*ImageList, SelectedWindows(box), *OpenWindows);
    Button4Click();
}

// The source box decides what deleting means: entries from ListBox2 leave the image list while
// their windows stay open, entries from ListBox1 have their windows closed.
void TImageListForm1::Edit1DragDrop(QObject* source)
{
    auto* box = qobject_cast<QListWidget*>(source);
    if (box == ListBox2) {
        if (ImageList)
            RemoveAll(*ImageList, SelectedWindows(ListBox2));
        Button4Click();
    } else if (box == ListBox1) {
        // All chosen first: each close takes its window out of OpenWindows.
        const std::vector<TFormBildausschnitt*> chosen = SelectedWindows(ListBox1);
        // Closing one window may destroy another of the chosen; its guard then turns null and the
        // loop passes over it. Each window is also looked up in OpenWindows again right before its
        // close.
        std::vector<QPointer<TFormBildausschnitt>> guards(chosen.begin(), chosen.end());
        for (const QPointer<TFormBildausschnitt>& w : guards)
            if (w && OpenWindows && ListContains(*OpenWindows, w.data()))
                w->close();
        // A closing window empties the image list; show what is left.
        Button4Click();
    }
    Button1Click();
}
