/*
 * Builds a fixed-size modal dialog with a painted picture, rows of captions and address fields,
 * and an OK button that closes it. Everything happens in the constructor: the widgets are made
 * first, as children of the panel or the dialog, which then own them, and the layouts place them
 * afterwards. The two helpers set text and object name together.
 */
#include "frame/AboutBox.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A tall neutral picture for the panel's left edge.
QPixmap ProgramPicture()
{
    QPixmap pm(64, 280);
    pm.fill(QColor(16, 24, 64));
    QPainter p(&pm);
    p.setPen(QColor(230, 230, 255));
    // The multipliers share no factor with the picture's width or height, so the 40 dots scatter
    // without two in one column: i = 1 falls on (37, 71), i = 2 on (10, 142).
    for (int i = 0; i < 40; ++i)
        p.drawPoint((i * 37) % 64, (i * 71) % 280);
    p.setPen(QPen(QColor(255, 220, 120), 2));
    p.drawLine(8, 260, 56, 20);
    return pm;
}

QLineEdit* AddressField(QWidget* parent, const char* name, const char* text, bool readOnly)
{
    auto* e = new QLineEdit(QString::fromLatin1(text), parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

QLabel* Text(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(name);
    return l;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutBox");
    setWindowTitle("Info");
    setModal(true);
    setFixedSize(478, 382);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setProperty("helpContext", 1025);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName("ProgramIcon");
    ProgramIcon->setPixmap(ProgramPicture());

    ProductName = Text(Panel1, "ProductName", "Productname");
    ProductNameValue = Text(Panel1, "ProductNameValue", "Kestrava");
    Version = Text(Panel1, "Version", "Version");
    Vers_Nr = Text(Panel1, "Vers_Nr", "0.2");
    Copyright = Text(Panel1, "Copyright", "Copyright");
    CopyrightValue = Text(Panel1, "CopyrightValue", "(c) the Kestrava developers, GPL-3.0-or-later");
    Label1 = Text(Panel1, "Label1", "A program to view and evealuate drift scan images ");
    Label2 = Text(Panel1, "Label2", " ST-7/8 SBIG uncompressed file format and FITS files");
    Label3 = Text(Panel1, "Label3", "Homepage:");
    Edit1 = AddressField(Panel1, "Edit1", "https://kestrava.example.org/", false);
    Edit1->setProperty("helpContext", 1025);
    Label5 = Text(Panel1, "Label5", "or:");
    Edit3 = AddressField(Panel1, "Edit3", "https://example.org/kestrava/", true);
    Label4 = Text(Panel1, "Label4", "E-mail:");
    Edit2 = AddressField(Panel1, "Edit2", "mailto:kestrava@example.org", false);

    auto* grid = new QGridLayout(Panel1);
    // The picture spans nine rows, one more than the text uses. The empty row 8 takes the spare
    // height, which keeps the text rows together at the top.
    grid->addWidget(ProgramIcon, 0, 0, 9, 1, Qt::AlignTop);
    grid->addWidget(ProductName, 0, 1);
    grid->addWidget(ProductNameValue, 0, 2);
    grid->addWidget(Version, 1, 1);
    grid->addWidget(Vers_Nr, 1, 2);
    grid->addWidget(Copyright, 2, 1);
    grid->addWidget(CopyrightValue, 2, 2);
    grid->addWidget(Label1, 3, 1, 1, 2);
    grid->addWidget(Label2, 4, 1, 1, 2);
    grid->addWidget(Label3, 5, 1);
    grid->addWidget(Edit1, 5, 2);
    grid->addWidget(Label5, 6, 1);
    grid->addWidget(Edit3, 6, 2);
    grid->addWidget(Label4, 7, 1);
    grid->addWidget(Edit2, 7, 2);
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(2, 1);

    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    OKButton->setProperty("helpContext", 1026);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* v = new QVBoxLayout(this);
    v->addWidget(Panel1, 1);
    v->addWidget(OKButton, 0, Qt::AlignHCenter);

    // There may be no primary screen, and then the position is left to the system. Subtracting the
    // dialog's own centre puts its middle, not its corner, on the middle of the screen; this
    // relies on the fixed size set above.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}
