/*
 * Shows a listing of text lines and saves, loads, prints and clears it. The list widget's items
 * are the only lasting copy of the listing: SetLines replaces them, Lines reads them back, and
 * saving and loading go through these two. Printing copies the items into the hidden text edit,
 * whose document does the page layout. ShowAstrometryResults is the way in for solver results and
 * can refill the window without showing it.
 */
#include "astrometry/forms/FormAstrometrie.h"

#include "astrometry/Foto.h"
#include "platform/HandlerGuard.h"
#include "platform/StringList.h"
#include "platform/qt/Latin1.h"
#include "platform/qt/PrintTarget.h"

#include <QFontDatabase>
#include <QListWidget>
#include <QMenuBar>
#include <QPrinter>
#include <QResizeEvent>
#include <QTextEdit>

#include <algorithm>
#include <stdexcept>

namespace {

// The menu owns the action returned here; the object name makes it findable through Qt's object
// tree.
QAction* Item(QMenu* menu, const char* name, const char* caption)
{
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The listing's fixed-pitch font, on screen and on paper alike, so that the
// columns line up in both.
QFont ListingFont()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setFamily("Courier");
    // Where Courier is not installed, the hint steers Qt's font matching to another typewriter
    // face.
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSize(9);
    return f;
}

} // namespace

TFormAstrometrie::TFormAstrometrie(QWidget* parent) : QMainWindow(parent, Qt::Window)
{
    setObjectName("FormAstrometrie");
    setWindowTitle("Astrometrie");
    setGeometry(132, 29, 638, 450);

    auto* body = new QWidget(this);
    setCentralWidget(body);
    ListBox1 = new QListWidget(body);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setFont(ListingFont());
    ListBox1->setUniformItemSizes(true);
    // Wider than the window; what lies past its right edge is not shown.
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setGeometry(0, 0, 1600, 400);

    RichEdit1 = new QTextEdit(body);
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setAcceptRichText(false);
    RichEdit1->setFont(ListingFont());
    RichEdit1->hide();

    File1 = menuBar()->addMenu("File");
    File1->setObjectName("File1");
    SaveasTextFile1 = Item(File1, "SaveasTextFile1", "Save as Text File");
    LoadfromFile1 = Item(File1, "LoadfromFile1", "Load Text from File");
    Print1 = Item(File1, "Print1", "Print");
    Clear1 = menuBar()->addMenu("Clear");
    Clear1->setObjectName("Clear1");
    ClearListBox11 = Item(Clear1, "ClearListBox11", "Clear ListBox1");

    // The menu commands run inside kp::Guarded, so an exception thrown while saving or loading
    // meets it before it could reach Qt's event loop.
    connect(SaveasTextFile1, &QAction::triggered, this, [this] { kp::Guarded([this] { SaveasTextFile1Click(); }); });
    connect(LoadfromFile1, &QAction::triggered, this, [this] { kp::Guarded([this] { LoadfromFile1Click(); }); });
    connect(Print1, &QAction::triggered, this, [this] { kp::Guarded([this] { Print1Click(); }); });
    connect(ClearListBox11, &QAction::triggered, this, [this] { kp::Guarded([this] { ClearListBox11Click(); }); });
}

void TFormAstrometrie::AssignFoto(TFoto&) {}

std::vector<std::string> TFormAstrometrie::Lines() const
{
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(ListBox1->count()));
    for (int i = 0; i < ListBox1->count(); ++i)
        out.push_back(kp::FromQ(ListBox1->item(i)->text()));
    return out;
}

void TFormAstrometrie::SetLines(const std::vector<std::string>& lines)
{
    QStringList items;
    items.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& l : lines)
        items.push_back(kp::ToQ(l));
    // The new items are complete before the old ones go, and with updates off the exchange is
    // painted once instead of showing an empty list in between.
    ListBox1->setUpdatesEnabled(false);
    ListBox1->clear();
    ListBox1->addItems(items);
    ListBox1->setUpdatesEnabled(true);
}

void TFormAstrometrie::SaveasTextFile1Click()
{
    std::string file;
    if (!kp::dialogs().SaveDialog(SaveDialog1, file))
        return;
    kp::TStringList list;
    for (std::string& l : Lines())
        list.Add(std::move(l));
    // A failed write is reported in the result, so it has to be tested here; the throw hands its
    // message to the Guarded call around the menu command.
    const kp::TWriteResult written = list.SaveToFile(file, "\r\n");
    if (!written)
        throw std::runtime_error(written.Message("Datei " + file + " kann nicht erstellt werden"));
}

void TFormAstrometrie::LoadfromFile1Click()
{
    std::vector<std::string> files;
    if (!kp::dialogs().OpenDialog(OpenDialog1, files) || files.empty())
        return;
    kp::TStringList list;
    list.LoadFromFile(files.front()); // the list stays as it was when this fails
    SetLines(list.Lines());
}

// Prints from a fresh copy of the items in RichEdit1. With PrintFileName set, no target is asked
// for; otherwise ChoosePrintTarget has to return true, or the method ends without printing.
void TFormAstrometrie::Print1Click()
{
    RichEdit1->clear();
    QStringList lines;
    for (int i = 0; i < ListBox1->count(); ++i)
        lines.push_back(ListBox1->item(i)->text());
    RichEdit1->setPlainText(lines.join('\n'));
    QPrinter printer;
    printer.setDocName("  ");
    if (!PrintFileName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(PrintFileName);
    } else if (!kp::ChoosePrintTarget(printer, "listing.pdf", "")) {
        return;
    }
    RichEdit1->document()->setDefaultFont(ListingFont());
    RichEdit1->document()->print(&printer);
}

void TFormAstrometrie::ClearListBox11Click()
{
    ListBox1->clear();
}

void TFormAstrometrie::FormResize()
{
    // The width is fixed and the height follows the window less 80 pixels, but not below 60: a
    // window height of 450 gives 370, one of 120 gives 60 instead of 40.
    ListBox1->setFixedSize(1600, std::max(height() - 80, 60));
}

void TFormAstrometrie::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    kp::Guarded([this] { FormResize(); });
}

void ShowAstrometryResults(TFormAstrometrie& form, TFoto& foto, const std::string& imageFile, bool show)
{
    form.AssignFoto(foto);
    form.setWindowTitle(kp::ToQ("Astrometrie , File :") + kp::PathToQ(imageFile));
    form.SetLines(foto.Results.Lines());
    if (show) {
        // show() alone does not lift a window that is already open behind others, hence the raise
        // and the activation.
        form.show();
        form.raise();
        form.activateWindow();
    }
}
