// Dialogs shown with Qt's message boxes, input dialogs and file dialogs.
#pragma once
#include "platform/Dialogs.h"

#include <QPointer>

#include <functional>
#include <memory>

class QDialog;
class QObject;
class QWidget;
class QString;

namespace kp {

class QtDialogs : public Dialogs {
public:
    // parent: the window over which the boxes appear when no other window of
    // the program is active (may be null).
    explicit QtDialogs(QWidget* parent = nullptr);
    ~QtDialogs() override;
    void SetParent(QWidget* parent) { parent_ = parent; }

    // The window a box belongs to: the dialog that runs now, else the window
    // of the command that asks (the owner of its box before, while the command
    // goes on: when a box closes the desktop may not have given that window
    // back its focus yet), else the active window, else the parent. The box
    // stays over its owner and takes the keyboard focus.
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
    template <class D> class Owned;
    void Remember(QWidget* owner);
    bool AskText(const std::string& caption, const std::string& prompt, int echoMode, QString& text);

    QWidget* parent_;
    // The owner of the box that closed last, until the event loop runs again:
    // the command that asked has ended then.
    QPointer<QWidget> commandOwner_;
    unsigned generation_ = 0;
    std::unique_ptr<QObject> context_;
};

// "SBIG (*.st*)|*.st*|All|*" in Qt's filter form: "SBIG (*.st*);;All (*)".
QString ToQtFilter(const std::string& filter);

} // namespace kp
