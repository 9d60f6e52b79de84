// Dialogs shown with Qt's message boxes, input dialogs and file dialogs.
#pragma once
#include "platform/Dialogs.h"

class QWidget;
class QString;

namespace kp {

class QtDialogs : public Dialogs {
public:
    // parent: the window over which the boxes appear (may be null).
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    void ShowMessage(const std::string& text) override;
    int MessageBox(const std::string& text, const std::string& caption, TButtons buttons, TIcon icon) override;
    std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
    bool PasswordQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
    bool OpenDialog(const FileDialogRequest& request, std::vector<std::string>& files) override;
    bool SaveDialog(const FileDialogRequest& request, std::string& file) override;

private:
    QWidget* parent_;
};

// "SBIG (*.st*)|*.st*|All|*" in Qt's filter form: "SBIG (*.st*);;All (*)".
QString ToQtFilter(const std::string& filter);

} // namespace kp
