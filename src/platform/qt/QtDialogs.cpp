#include "platform/qt/QtDialogs.h"

#include "platform/qt/Latin1.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace kp {

QString ToQtFilter(const std::string& filter)
{
    const QStringList parts = ToQ(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        if (patterns == "*.*")
            patterns = "*";
        out << parts[i] + " (" + patterns + ")";
    }
    return out.join(";;");
}

void QtDialogs::ShowMessage(const std::string& text)
{
    QMessageBox::information(parent_, QApplication::applicationName(), ToQ(text));
}

int QtDialogs::MessageBox(const std::string& text, const std::string& caption, TButtons buttons, TIcon icon)
{
    QMessageBox box(parent_);
    box.setWindowTitle(ToQ(caption));
    box.setText(ToQ(text));
    switch (icon) {
    case TIcon::None: break;
    case TIcon::Information: box.setIcon(QMessageBox::Information); break;
    case TIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case TIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case TIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    // The class library's buttons are German.
    QAbstractButton* ok = nullptr;
    QAbstractButton* cancel = nullptr;
    QAbstractButton* yes = nullptr;
    QAbstractButton* no = nullptr;
    switch (buttons) {
    case TButtons::OK: ok = box.addButton("OK", QMessageBox::AcceptRole); break;
    case TButtons::OKCancel:
        ok = box.addButton("OK", QMessageBox::AcceptRole);
        cancel = box.addButton("Abbrechen", QMessageBox::RejectRole);
        break;
    case TButtons::YesNo:
        yes = box.addButton("&Ja", QMessageBox::YesRole);
        no = box.addButton("&Nein", QMessageBox::NoRole);
        break;
    case TButtons::YesNoCancel:
        yes = box.addButton("&Ja", QMessageBox::YesRole);
        no = box.addButton("&Nein", QMessageBox::NoRole);
        cancel = box.addButton("Abbrechen", QMessageBox::RejectRole);
        break;
    }
    if (cancel)
        box.setEscapeButton(cancel);
    else if (no)
        box.setEscapeButton(no);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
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
    bool ok = false;
    const QString r = QInputDialog::getText(parent_, ToQ(caption), ToQ(prompt), QLineEdit::Normal, ToQ(def), &ok);
    return ok ? FromQ(r) : def;
}

bool QtDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    bool ok = false;
    const QString r = QInputDialog::getText(parent_, ToQ(caption), ToQ(prompt), QLineEdit::Normal, ToQ(value), &ok);
    if (ok)
        value = FromQ(r);
    return ok;
}

bool QtDialogs::PasswordQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    bool ok = false;
    const QString r = QInputDialog::getText(parent_, ToQ(caption), ToQ(prompt), QLineEdit::Password, QString(), &ok);
    if (ok)
        value = FromQ(r);
    return ok;
}

namespace {

void Prepare(QFileDialog& d, const FileDialogRequest& request)
{
    d.setWindowTitle(ToQ(request.title));
    const QString filters = ToQtFilter(request.filter);
    if (!filters.isEmpty()) {
        const QStringList list = filters.split(";;");
        d.setNameFilters(list);
        if (request.filterIndex >= 1 && request.filterIndex <= list.size())
            d.selectNameFilter(list[request.filterIndex - 1]);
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
    QFileDialog d(parent_);
    Prepare(d, request);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (d.exec() != QDialog::Accepted)
        return false;
    files.clear();
    for (const QString& f : d.selectedFiles())
        files.push_back(PathFromQ(f));
    return !files.empty();
}

bool QtDialogs::SaveDialog(const FileDialogRequest& request, std::string& file)
{
    QFileDialog d(parent_);
    Prepare(d, request);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    if (!request.overwritePrompt)
        d.setOption(QFileDialog::DontConfirmOverwrite);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return false;
    file = PathFromQ(d.selectedFiles().front());
    return true;
}

} // namespace kp
