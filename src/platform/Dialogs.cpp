#include "platform/Dialogs.h"

#include <atomic>

namespace kp {
namespace {

// Before the GUI or a test installs its own: answers that act least.
class SilentDialogs : public Dialogs {
public:
    void ShowMessage(const std::string&) override {}
    int MessageBox(const std::string&, const std::string&, TButtons buttons, TIcon) override
    {
        switch (buttons) {
        case TButtons::OK: return mrOk;
        case TButtons::OKCancel: return mrCancel;
        case TButtons::YesNo: return mrNo;
        case TButtons::YesNoCancel: return mrCancel;
        }
        return mrCancel;
    }
    std::string InputBox(const std::string&, const std::string&, const std::string& def) override { return def; }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool PasswordQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool OpenDialog(const FileDialogRequest&, std::vector<std::string>&) override { return false; }
    bool SaveDialog(const FileDialogRequest&, std::string&) override { return false; }
};

SilentDialogs g_silent;
std::atomic<Dialogs*> g_dialogs{&g_silent};

} // namespace

Dialogs& dialogs() { return *g_dialogs.load(); }

Dialogs* setDialogs(Dialogs* d) { return g_dialogs.exchange(d ? d : &g_silent); }

} // namespace kp
