// The one funnel for every message box, question, input box and file dialog.
// Texts are Latin-1 byte strings, as the program's files are. The GUI installs
// the Qt implementation at start; tests install ScriptedDialogs.
#pragma once
#include <string>
#include <vector>

namespace kp {

// What MessageBox returns: the button that ended the box (mrNone: none did).
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

enum class TButtons { OK, OKCancel, YesNo, YesNoCancel };
enum class TIcon { None, Information, Warning, Error, Question };

struct FileDialogRequest {
    std::string title;
    std::string filter;      // "SBIG (*.st*)|*.st*|All (*.*)|*.*"
    int filterIndex = 1;     // 1-based: the first entry of the filter text is 1
    std::string initialDir;
    std::string fileName;    // preset name
    std::string defaultExt;
    bool multiSelect = false;
    bool overwritePrompt = false;
};

// One entry of a filter text: "SBIG (*.st*)" and its patterns {"*.st*"}.
struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;
};
// "a|*.x;*.y|b|*.z" as its entries; a description without patterns is dropped.
std::vector<FileFilter> ParseFileFilter(const std::string& filter);
// The 1-based entry a save dialog shows first: the requested one when the proposed
// name (with the default extension when it has none) matches it, else the
// first entry that matches the name, else the requested one.
int InitialFilterIndex(const FileDialogRequest& request);

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // ShowMessage: a box with the text and an OK button, captioned with the program's title.
    virtual void ShowMessage(const std::string& text) = 0;
    // Application->MessageBox / MessageDlg: returns an TModalResult.
    virtual int MessageBox(const std::string& text, const std::string& caption, TButtons buttons,
                           TIcon icon = TIcon::None) = 0;
    // InputBox: returns the default when cancelled.
    virtual std::string InputBox(const std::string& caption, const std::string& prompt,
                                 const std::string& def) = 0;
    // InputQuery: false when cancelled, value unchanged then.
    virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;
    // A password field: the text typed is never echoed, logged or recorded.
    virtual bool PasswordQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;
    // Open and save dialogs: false when cancelled; files holds the chosen paths.
    virtual bool OpenDialog(const FileDialogRequest& request, std::vector<std::string>& files) = 0;
    virtual bool SaveDialog(const FileDialogRequest& request, std::string& file) = 0;
};

// The installed implementation. Before anything is installed, a silent one
// answers every question with No/Cancel, so nothing is written unasked.
Dialogs& dialogs();
// Installs d (not owned) and returns the previous one.
Dialogs* setDialogs(Dialogs* d);

// Shorthands for the common calls.
inline void ShowMessage(const std::string& text) { dialogs().ShowMessage(text); }
inline bool AskYesNo(const std::string& text, const std::string& caption)
{
    return dialogs().MessageBox(text, caption, TButtons::YesNo, TIcon::Question) == mrYes;
}
// OK/Cancel question on which only Cancel stops.
inline bool AskOkCancel(const std::string& text, const std::string& caption)
{
    return dialogs().MessageBox(text, caption, TButtons::OKCancel, TIcon::Question) != mrCancel;
}

} // namespace kp
