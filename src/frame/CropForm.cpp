/*
 * Lets the user enter or pick one crop rectangle and hands it back in EditRect. The caller sets
 * the image size and the three preset rectangles, calls ShowModal, and on mrOk reads EditRect and
 * Rotate. RefreshEdits carries EditRect into the four edits; the way back runs only through OK,
 * where CropEditsRect reads the texts and CheckCropRect must find nothing to correct. Since the
 * dialog is kept between uses, values not set again are those of the previous use.
 */
#include "frame/CropForm.h"

#include "frame/CropLogic.h"
#include "frame/OstraneForm.h"
#include "platform/HandlerGuard.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// Returns the widget with its own type, so that creation, naming and assignment fit in one
// expression.
template <class T> T* Named(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The returned lambda takes no arguments, so it fits clicked, textChanged and valueChanged alike:
// Qt drops the arguments a functor does not accept. f is copied into it and outlives the connect
// call.
template <class F> auto Handler(F f)
{
    return [f] { kp::Guarded(f); };
}

// The folders the Charon options start with: the user's home stands for the
// drive root the options name.
std::string HomeFolder()
{
    // The trailing delimiter lets callers append a folder name directly.
    return kp::IncludeTrailingPathDelimiter(kp::FromQ(QDir::homePath()));
}

} // namespace

TCropForm1::TCropForm1(QWidget* parent) : QDialog(parent)
{
    setObjectName("CropForm1");
    setWindowTitle("CropForm1");
    setModal(true);
    auto* v = new QVBoxLayout(this);
    Label1 = Named(new QLabel("Crop a part of the image", this), "Label1");
    v->addWidget(Label1);

    auto* grid = new QGridLayout;
    // Created in the order Top, Bottom, Left, Right, which Qt also takes as the tab order.
    Edit3 = Named(new QLineEdit(this), "Edit3");
    Edit4 = Named(new QLineEdit(this), "Edit4");
    Edit1 = Named(new QLineEdit(this), "Edit1");
    Edit2 = Named(new QLineEdit(this), "Edit2");
    grid->addWidget(new QLabel("Top", this), 0, 1);
    grid->addWidget(Edit3, 1, 1);
    grid->addWidget(new QLabel("Left", this), 2, 0);
    grid->addWidget(Edit1, 3, 0);
    grid->addWidget(new QLabel("Right", this), 2, 2);
    grid->addWidget(Edit2, 3, 2);
    grid->addWidget(new QLabel("Bottom", this), 4, 1);
    grid->addWidget(Edit4, 5, 1);
    Label11 = Named(new QLabel("Height ", this), "Label11");
    grid->addWidget(Label11, 3, 1);
    v->addLayout(grid);

    auto* presets = new QHBoxLayout;
    Button4 = Named(new QPushButton("Screen", this), "Button4");
    Button5 = Named(new QPushButton("selected part of the screen", this), "Button5");
    Button6 = Named(new QPushButton("selected part of the image", this), "Button6");
    Button3 = Named(new QPushButton("Whole image", this), "Button3");
    for (QPushButton* b : {Button4, Button5, Button6, Button3}) {
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter would press the
        // focused one. With this off, Enter goes to OK, the default button.
        b->setAutoDefault(false);
        presets->addWidget(b);
    }
    v->addLayout(presets);

    // The byte B0 is the degree sign in Latin-1 but no valid UTF-8 on its own, so the text needs
    // fromLatin1.
    CheckBox1 = Named(new QCheckBox(QString::fromLatin1("Rotate clockwise 90\xB0"), this), "CheckBox1");
    v->addWidget(CheckBox1);
    auto* quality = new QHBoxLayout;
    Label7 = Named(new QLabel("Compression quality", this), "Label7");
    TrackBar1 = Named(new QSlider(Qt::Horizontal, this), "TrackBar1");
    TrackBar1->setRange(0, 100);
    TrackBar1->setValue(90);
    // Has to match the slider's start value, as valueChanged is not connected yet when that is
    // set.
    Label8 = Named(new QLabel("90", this), "Label8");
    Label9 = Named(new QLabel("%", this), "Label9");
    quality->addWidget(Label7);
    quality->addWidget(TrackBar1, 1);
    quality->addWidget(Label8);
    quality->addWidget(Label9);
    v->addLayout(quality);

    auto* charon = new QHBoxLayout;
    CheckBox2 = Named(new QCheckBox("Start Charon with the new file  (Fits only)", this), "CheckBox2");
    Button7 = Named(new QPushButton("Search", this), "Button7");
    Button7->setAutoDefault(false);
    Edit5 = Named(new QLineEdit(kp::ToQ(HomeFolder() + "CharImg/"), this), "Edit5");
    charon->addWidget(CheckBox2);
    charon->addWidget(Button7);
    charon->addWidget(Edit5, 1);
    v->addLayout(charon);
    Label10 = Named(new QLabel("Height of the corped part must be == height of the CCD to process image in PinPoint "
                               "(calculate mid exposure time)",
                               this),
                    "Label10");
    Label10->setWordWrap(true);
    v->addWidget(Label10);

    auto* buttons = new QHBoxLayout;
    Button1 = Named(new QPushButton("OK", this), "Button1");
    Button2 = Named(new QPushButton("Cancel", this), "Button2");
    Button1->setDefault(true);
    Button2->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    v->addLayout(buttons);

    OpenDialog1.title = "Search dir (only 8 chars file names) for Charon";
    OpenDialog1.filter = "*.*|*.*";
    OpenDialog1.fileName = "*.*";
    OpenDialog1.initialDir = HomeFolder();

    // Only Top and Bottom are watched, because the height label depends on no other edit. The
    // connections come after all controls exist, since the handlers use them.
    connect(Edit3, &QLineEdit::textChanged, this, Handler([this] { Edit3Change(); }));
    connect(Edit4, &QLineEdit::textChanged, this, Handler([this] { Edit4Change(); }));
    connect(TrackBar1, &QSlider::valueChanged, this, Handler([this] { TrackBar1Change(); }));
    connect(Button4, &QPushButton::clicked, this, Handler([this] { Button4Click(); }));
    connect(Button5, &QPushButton::clicked, this, Handler([this] { Button5Click(); }));
    connect(Button6, &QPushButton::clicked, this, Handler([this] { Button6Click(); }));
    connect(Button3, &QPushButton::clicked, this, Handler([this] { Button3Click(); }));
    connect(Button7, &QPushButton::clicked, this, Handler([this] { Button7Click(); }));
    connect(Button1, &QPushButton::clicked, this, Handler([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Handler([this] { Button2Click(); }));
    FormCreate();
}

// The quality slider starts hidden; a caller that needs it shows it before ShowModal, and
// FormActivate lets its labels follow.
void TCropForm1::FormCreate()
{
    Rotate = 0;
    ShowRotate = 0;
    TrackBar1->setVisible(false);
}

// Writes the edits but not EditRect. FormActivate later copies EditRect over the edits, so that
// rectangle decides what the dialog opens with.
void TCropForm1::SetImageWidth(int w)
{
    ImageWidth = w;
    Edit1->setText("0");
    Edit2->setText(QString::number(w));
}

void TCropForm1::SetImageHeight(int h)
{
    ImageHeight = h;
    Edit3->setText("0");
    Edit4->setText(QString::number(h));
}

void TCropForm1::ShowCharonOptions(bool show)
{
    CheckBox2->setVisible(show);
    Button7->setVisible(show);
    Edit5->setVisible(show);
}

int TCropForm1::ShowModal()
{
    return exec() == QDialog::Accepted ? kp::mrOk : kp::mrCancel;
}

// Runs FormActivate when the dialog is shown, not when it regains the focus.
void TCropForm1::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    kp::Guarded([this] { FormActivate(); });
}

// ActivationChange arrives for gaining and for losing activation; the test lets only the loss
// through, and only while the dialog is visible.
void TCropForm1::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        kp::Guarded([this] { FormDeactivate(); });
}

// Changing the Top or Bottom text also fires textChanged, which updates the height label.
void TCropForm1::RefreshEdits()
{
    Edit1->setText(QString::number(EditRect.Left));
    Edit2->setText(QString::number(EditRect.Right));
    Edit3->setText(QString::number(EditRect.Top));
    Edit4->setText(QString::number(EditRect.Bottom));
}

void TCropForm1::FormActivate()
{
    CheckBox1->setVisible(ShowRotate == 1);
    RefreshEdits();
    // Called directly because setText sends no textChanged when the text stays the same.
    Edit3Change();
    // The slider is hidden with setVisible(false); isVisibleTo tells its own state.
    const bool slider = !TrackBar1->isHidden();
    Label7->setVisible(slider);
    Label8->setVisible(slider);
    Label9->setVisible(slider);
    Label8->setText(QString::number(TrackBar1->value()));
}

void TCropForm1::FormDeactivate()
{
    RefreshEdits();
}

// Text that is no integer counts as 0, and reversed sides give the same height: 300 and 100 show
// 200. The difference is taken in 64 bits, as two extreme int values would overflow.
void TCropForm1::Edit3Change()
{
    const int top = kp::StrToIntDef(kp::FromQ(Edit3->text()), 0);
    const int bottom = kp::StrToIntDef(kp::FromQ(Edit4->text()), 0);
    Label11->setText(QString::fromLatin1("Height ") + QString::number(std::abs(static_cast<int64_t>(top) - bottom)));
}

void TCropForm1::TrackBar1Change()
{
    Label8->setText(QString::number(TrackBar1->value()));
}

void TCropForm1::Button4Click()
{
    EditRect = ScreenRect;
    RefreshEdits();
}

// Equal rectangles stand for "nothing selected", in line with ScreenSelRectOf, which returns the
// screen itself for too small a selection. The assignment is therefore right in both cases.
void TCropForm1::Button5Click()
{
    if (ScreenSelRect == ScreenRect)
        kp::ShowMessage(" Nothing selected, cordinates of the screen will be used ");
    EditRect = ScreenSelRect;
    RefreshEdits();
}

void TCropForm1::Button6Click()
{
    EditRect = ImageSelRect;
    RefreshEdits();
}

// Right and Bottom are exclusive, so the image's size itself is the far corner.
void TCropForm1::Button3Click()
{
    EditRect = TRect(0, 0, ImageWidth, ImageHeight);
    RefreshEdits();
}

// A file is picked only to get its folder. On cancel the edit takes the dialog's initial folder,
// not its earlier text.
void TCropForm1::Button7Click()
{
    std::vector<std::string> files;
    if (kp::dialogs().OpenDialog(OpenDialog1, files) && !files.empty())
        Edit5->setText(kp::ToQ(kp::ExtractFilePath(files.front())));
    else
        Edit5->setText(kp::ToQ(OpenDialog1.initialDir));
}

void TCropForm1::Button1Click()
{
    EditRect = CropEditsRect(kp::FromQ(Edit3->text()), kp::FromQ(Edit1->text()), kp::FromQ(Edit2->text()),
                             kp::FromQ(Edit4->text()), ImageWidth, ImageHeight);
    Rotate = CheckBox1->isChecked() ? 1 : 0;
    // CheckCropRect corrects EditRect in place, and the dialog closes only if nothing had to
    // change. With an image 1000 wide, a Right of 1200 becomes 1000 and the dialog stays open
    // showing it; a second OK then accepts.
    if (CheckCropRect(EditRect, ImageWidth, ImageHeight) == 1) {
        accept();
        return;
    }
    // Comes before the message, so the corrected values are already visible behind it.
    RefreshEdits();
    kp::ShowMessage(" Wrong values, check again ");
}

// EditRect is not restored: a preset or a refused OK may have changed it, so it counts only after
// mrOk.
void TCropForm1::Button2Click()
{
    reject();
}

// The frame, as parent, owns the dialog and deletes it. The lookup goes by the object name set in
// the constructor; if the two differed, each call would make another dialog.
TCropForm1& CropForm1(TOstraneForm& frame)
{
    if (auto* f = frame.findChild<TCropForm1*>("CropForm1", Qt::FindDirectChildrenOnly))
        return *f;
    return *new TCropForm1(&frame);
}
