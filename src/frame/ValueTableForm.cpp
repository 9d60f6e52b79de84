/*
 * Shows a square patch of pixel values as text cells and writes the same cells to a text file.
 * Fill has TablePatch turn the image window's band and click position into texts and puts them in
 * the grid. The save command reads them back through Cell, passes them to TableLines and writes
 * the resulting lines from Memo1. The file therefore holds what the last successful Fill put in
 * the grid, not the pixels of the moment.
 */
#include "frame/ValueTableForm.h"

#include "frame/FormBildausschnitt.h"
#include "platform/HandlerGuard.h"
#include "platform/qt/Latin1.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMdiArea>
#include <QMenuBar>
#include <QTableWidget>
#include <QVBoxLayout>

TFormWerte::TFormWerte() : QMdiSubWindow(nullptr)
{
    setObjectName("FormWerte");
    setWindowTitle("Values");
    auto* body = new QWidget(this);
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    MainMenu = new QMenuBar(body);
    Datei1 = MainMenu->addMenu("&File_Values");
    Datei1->setObjectName("Datei1");
    SpeichernalsASC1 = Datei1->addAction("&Save as ASC");
    SpeichernalsASC1->setObjectName("SpeichernalsASC1");
    HilfeWerte1 = MainMenu->addAction("Help_Values");
    HilfeWerte1->setObjectName("HilfeWerte1");
    v->setMenuBar(MainMenu);
    StringGrid1 = new QTableWidget(TableGrid, TableGrid, body);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    // Columns for the widest text a cell holds (a value of five digits, a
    // line number of seven) and rows for the font, whatever font is in use.
    const QFontMetrics fm(StringGrid1->font());
    StringGrid1->horizontalHeader()->setMinimumSectionSize(1);
    // The product is worked out from the left, so 2 * height / 2 is the full font height: a text
    // width of 49 and a height of 15 give 49 + 15 + 6 = 70 pixels.
    StringGrid1->horizontalHeader()->setDefaultSectionSize(fm.horizontalAdvance("8888888") + 2 * fm.height() / 2 + 6);
    StringGrid1->verticalHeader()->setDefaultSectionSize(fm.height() + 6);
    // Saving reads the texts from the grid, so typing in a cell would change the file.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(StringGrid1);
    setWidget(body);
    resize(767, 549);

    SaveDialog1.fileName = "txt";
    // A file that exists is replaced only after the user confirms it.
    SaveDialog1.overwritePrompt = true;

    connect(SpeichernalsASC1, &QAction::triggered, this, [this] { kp::Guarded([this] { SpeichernalsASC1Click(); }); });
    connect(HilfeWerte1, &QAction::triggered, this, [this] { kp::Guarded([this] { HilfeWerte1Click(); }); });
}

void TFormWerte::Fill(TFormBildausschnitt& window)
{
    const TBildN& b = *window.Bild;
    TTableCells cells;
    if (!TablePatch(b.Pixels, std::min(b.BandPixels, b.PixelCapacity), window.ImageWidth(), b.FirstLine, window.ClickX,
                    window.ClickY, cells)) {
        // The grid keeps its former cells, and the window is neither shown nor raised.
        kp::ShowMessage(" Error in   TFormBildausschnitt::Werte1Click(TObject *Sender), save all, exit program ");
        return;
    }
    for (int j = 0; j < TableCells; ++j)
        for (int i = 0; i < TableCells; ++i) {
            const QString text = kp::ToQ(cells[static_cast<size_t>(j)][static_cast<size_t>(i)]);
            // A later Fill reuses the items of the first; a new item passes into the ownership of
            // the table.
            if (QTableWidgetItem* item = StringGrid1->item(j, i))
                item->setText(text);
            else
                StringGrid1->setItem(j, i, new QTableWidgetItem(text));
        }
    show();
    // show() alone leaves a minimised window minimised.
    if (isMinimized())
        showNormal();
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
}

// Takes the column first, unlike the table's own item(row, column). A cell without an item reads
// as an empty string.
std::string TFormWerte::Cell(int column, int row) const
{
    const QTableWidgetItem* item = StringGrid1->item(row, column);
    return item ? kp::FromQ(item->text()) : std::string();
}

void TFormWerte::SpeichernalsASC1Click()
{
    std::string path;
    if (!kp::dialogs().SaveDialog(SaveDialog1, path))
        return;
    std::vector<std::vector<std::string>> grid(static_cast<size_t>(StringGrid1->rowCount()));
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        for (int c = 0; c < StringGrid1->columnCount(); ++c)
            grid[static_cast<size_t>(r)].push_back(Cell(c, r));
    // Without this a second save would append to the lines of the first.
    Memo1.Clear();
    for (const std::string& line : TableLines(grid))
        Memo1.Add(line);
    const kp::TWriteResult written = Memo1.SaveToFile(path, "\r\n");
    if (!written)
        kp::ShowMessage(written.Message("Can not save " + path));
}

void TFormWerte::HilfeWerte1Click()
{
    kp::ShowMessage(" Values can be saved as text file, seperator will be ;   ");
}
