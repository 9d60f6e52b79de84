// Dialogs shown with Qt's message boxes, input dialogs and file dialogs.
#pragma once
#include "platform/Dialogs.h"

#include <functional>

class QDialog;
class QWidget;
class QString;

namespace kp {

class QtDialogs : public Dialogs {
public:
    // parent: the window over which the boxes appear when no other window of
    // the program is active (may be null).
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    // The window a box belongs to: the dialog or window that is active now
    // (the one whose command asks), else the parent. The box is modal to it,
    // so it stays over that window instead of raising the frame.
    QWidget* Owner() const;

    // Runs each box, question and input dialog instead of exec() (tests look
    // at the dialog and answer); unset: exec().
    static inline std::function<int(QDialog&)> Run;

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
