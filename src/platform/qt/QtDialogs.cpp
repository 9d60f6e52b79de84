#include "platform/qt/QtDialogs.h"

#include "platform/qt/Latin1.h"

#include <QApplication>
#include <QFileDialog>
#include <QBoxLayout>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <algorithm>

namespace kp {

QString ToQtFilter(const std::string& filter)
{
    QStringList out;
    for (const FileFilter& f : ParseFileFilter(filter)) {
        QStringList patterns;
        for (const std::string& p : f.patterns)
            patterns << ToQ(p);
        if (patterns == QStringList{"*.*"})
            patterns = QStringList{"*"};
        out << ToQ(f.description) + " (" + patterns.join(' ') + ")";
    }
    return out.join(";;");
}

namespace {

int RunDialog(QDialog& d)
{
    return QtDialogs::Run ? QtDialogs::Run(d) : d.exec();
}

// Wide enough for the whole title beside the window buttons, and for its
// contents; never smaller than what the contents ask for.
void FitToTitle(QDialog& d)
{
    d.ensurePolished();
    const QFontMetrics fm(d.font());
    const int title = fm.horizontalAdvance(d.windowTitle()) + 6 * fm.height();
    // The dialogs size themselves from their layouts when shown (an input
    // dialog makes its layout on first use): a row as wide as the title keeps
    // them from cutting it.
    (void)d.sizeHint();
    auto* spacer = new QSpacerItem(title, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    if (auto* grid = qobject_cast<QGridLayout*>(d.layout()))
        grid->addItem(spacer, grid->rowCount(), 0, 1, grid->columnCount());
    else if (auto* box = qobject_cast<QBoxLayout*>(d.layout()))
        box->addSpacerItem(spacer);
    else
        delete spacer;
    d.setMinimumWidth(std::max(title, d.minimumSizeHint().width()));
    d.adjustSize();
    d.setMinimumHeight(d.sizeHint().height());
}

} // namespace

// A box over its owner that blocks every window of the program while it runs.
// Qt on X11 hands the keyboard to the owner of a window-modal box when the
// owner, or a window of its own, gets the focus back from the desktop (after a
// file dialog, or a menu chosen by keyboard), and the box then takes no keys;
// a box modal to the application takes the focus back instead. The owner may
// close while the box runs (a window closed by a timer) and take the box with
// it: Exec then answers -1, as a cancel, and nothing of the box is touched again.
template <class D> class QtDialogs::Owned {
public:
    Owned(QtDialogs& dialogs, QWidget* owner) : dialogs_(dialogs), owner_(owner), dialog_(new D(owner))
    {
        dialog_->setWindowFlags(dialog_->windowFlags() | Qt::Dialog);
        dialog_->setWindowModality(Qt::ApplicationModal);
    }
    ~Owned() { delete dialog_.data(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    D& operator*() { return *dialog_; }
    int Exec()
    {
        const int r = RunDialog(*dialog_);
        dialogs_.Remember(owner_);
        return dialog_ ? r : -1;
    }

private:
    QtDialogs& dialogs_;
    QPointer<QWidget> owner_;
    QPointer<D> dialog_;
};

QtDialogs::QtDialogs(QWidget* parent) : parent_(parent), context_(std::make_unique<QObject>()) {}

QtDialogs::~QtDialogs() = default;

void QtDialogs::Remember(QWidget* owner)
{
    commandOwner_ = owner;
    const unsigned generation = ++generation_;
    QMetaObject::invokeMethod(
        context_.get(),
        [this, generation] {
            if (generation_ == generation)
                commandOwner_ = nullptr;
        },
        Qt::QueuedConnection);
}

QWidget* QtDialogs::Owner() const
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (commandOwner_ && commandOwner_->isVisible())
        return commandOwner_;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return parent_;
}

bool QtDialogs::AskText(const std::string& caption, const std::string& prompt, int echoMode, QString& text)
{
    Owned<QInputDialog> owned(*this, Owner());
    QInputDialog& d = *owned;
    d.setWindowTitle(ToQ(caption));
    d.setLabelText(ToQ(prompt));
    d.setTextEchoMode(static_cast<QLineEdit::EchoMode>(echoMode));
    d.setTextValue(text);
    d.setInputMode(QInputDialog::TextInput);
    FitToTitle(d);
    if (owned.Exec() != QDialog::Accepted)
        return false;
    text = d.textValue();
    return true;
}

void QtDialogs::ShowMessage(const std::string& text)
{
    Owned<QMessageBox> owned(*this, Owner());
    QMessageBox& box = *owned;
    box.setWindowTitle(QApplication::applicationName());
    box.setText(ToQ(text));
    box.setIcon(QMessageBox::Information);
    box.addButton("OK", QMessageBox::AcceptRole);
    FitToTitle(box);
    owned.Exec();
}

int QtDialogs::MessageBox(const std::string& text, const std::string& caption, TButtons buttons, TIcon icon)
{
    Owned<QMessageBox> owned(*this, Owner());
    QMessageBox& box = *owned;
    box.setWindowTitle(ToQ(caption));
    box.setText(ToQ(text));
    switch (icon) {
    case TIcon::None: break;
    case TIcon::Information: box.setIcon(QMessageBox::Information); break;
    case TIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case TIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case TIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    // The desktop's own buttons, in its order and language.
    QAbstractButton* ok = nullptr;
    QAbstractButton* cancel = nullptr;
    QAbstractButton* yes = nullptr;
    QAbstractButton* no = nullptr;
    switch (buttons) {
    case TButtons::OK:
        ok = box.addButton(QMessageBox::Ok);
        break;
    case TButtons::OKCancel:
        ok = box.addButton(QMessageBox::Ok);
        cancel = box.addButton(QMessageBox::Cancel);
        break;
    case TButtons::YesNo:
        yes = box.addButton(QMessageBox::Yes);
        no = box.addButton(QMessageBox::No);
        break;
    case TButtons::YesNoCancel:
        yes = box.addButton(QMessageBox::Yes);
        no = box.addButton(QMessageBox::No);
        cancel = box.addButton(QMessageBox::Cancel);
        break;
    }
    if (cancel)
        box.setEscapeButton(cancel);
    else if (no)
        box.setEscapeButton(no);
    FitToTitle(box);
    const bool answered = owned.Exec() >= 0;
    QAbstractButton* clicked = answered ? box.clickedButton() : nullptr;
    if (clicked && clicked == ok)
        return mrOk;
    if (clicked && clicked == yes)
        return mrYes;
    if (clicked && clicked == no)
        return mrNo;
    return buttons == TButtons::OK ? mrOk : (buttons == TButtons::YesNo ? mrNo : mrCancel);
}

std::string QtDialogs::InputBox(const std::string& caption, const std::string& prompt, const std::string& def)
{
    QString text = ToQ(def);
    return AskText(caption, prompt, QLineEdit::Normal, text) ? FromQ(text) : def;
}

bool QtDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    QString text = ToQ(value);
    if (!AskText(caption, prompt, QLineEdit::Normal, text))
        return false;
    value = FromQ(text);
    return true;
}

bool QtDialogs::PasswordQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    QString text;
    if (!AskText(caption, prompt, QLineEdit::Password, text))
        return false;
    value = FromQ(text);
    return true;
}

namespace {

// A save dialog shows the filter of the name it proposes.
void Prepare(QFileDialog& d, const FileDialogRequest& request, bool save)
{
    d.setWindowTitle(ToQ(request.title));
    const QString filters = ToQtFilter(request.filter);
    if (!filters.isEmpty()) {
        const QStringList list = filters.split(";;");
        d.setNameFilters(list);
        // Selected from the dialog's own list: it collapses blanks in the
        // descriptions, so the texts given no longer match.
        const QStringList shown = d.nameFilters();
        const int index = save ? InitialFilterIndex(request) : request.filterIndex;
        if (index >= 1 && index <= shown.size())
            d.selectNameFilter(shown[index - 1]);
    }
    if (!request.initialDir.empty())
        d.setDirectory(PathToQ(request.initialDir));
    if (!request.fileName.empty())
        d.selectFile(PathToQ(request.fileName));
    if (!request.defaultExt.empty())
        d.setDefaultSuffix(ToQ(request.defaultExt));
}

} // namespace

bool QtDialogs::OpenDialog(const FileDialogRequest& request, std::vector<std::string>& files)
{
    Owned<QFileDialog> owned(*this, Owner());
    QFileDialog& d = *owned;
    Prepare(d, request, false);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (owned.Exec() != QDialog::Accepted)
        return false;
    files.clear();
    for (const QString& f : d.selectedFiles())
        files.push_back(PathFromQ(f));
    return !files.empty();
}

bool QtDialogs::SaveDialog(const FileDialogRequest& request, std::string& file)
{
    Owned<QFileDialog> owned(*this, Owner());
    QFileDialog& d = *owned;
    Prepare(d, request, true);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    if (!request.overwritePrompt)
        d.setOption(QFileDialog::DontConfirmOverwrite);
    if (owned.Exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return false;
    file = PathFromQ(d.selectedFiles().front());
    return true;
}

} // namespace kp
