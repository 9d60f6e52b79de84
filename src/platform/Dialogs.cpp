/*
 * Keeps the one installed dialog implementation and works out which file filter a save dialog
 * starts on. Callers reach the implementation through a global pointer that starts at a built-in
 * object answering without any user, until setDialogs swaps in another. The filter part first
 * splits the text into entries and then matches the proposed name against their patterns.
 */
#include "platform/Dialogs.h"

#include "platform/NumText.h"
#include "platform/Paths.h"

#include <atomic>
#include <fnmatch.h>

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


std::vector<FileFilter> ParseFileFilter(const std::string& filter)
{
    const std::vector<std::string> parts = SplitAt(filter, '|');
    std::vector<FileFilter> out;
    // Parts pair up as description and patterns: "a|*.x;*.y|b" has three parts, so i = 0 gives one
    // entry and the lone "b" ends the loop.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter f{parts[i], {}};
        for (std::string& p : SplitAt(parts[i + 1], ';'))
            if (!p.empty())
                f.patterns.push_back(std::move(p));
        out.push_back(std::move(f));
    }
    return out;
}

int InitialFilterIndex(const FileDialogRequest& request)
{
    const std::vector<FileFilter> filters = ParseFileFilter(request.filter);
    std::string name = ExtractFileName(request.fileName);
    // A pattern such as *.* needs a dot in the name, so "dark" with the default extension "st8" is
    // matched as "dark.st8".
    if (!name.empty() && ExtractFileExt(name).empty() && !request.defaultExt.empty())
        name += "." + request.defaultExt;
    const auto matches = [&](const FileFilter& f) {
        for (const std::string& p : f.patterns)
            if (fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
                return true;
        return false;
    };
    const int requested = request.filterIndex;
    // Without a name there is nothing to match, so the requested index goes back unchecked, even
    // outside 1..filters.size().
    if (name.empty() || (requested >= 1 && requested <= static_cast<int>(filters.size()) &&
                         matches(filters[static_cast<size_t>(requested - 1)])))
        return requested;
    for (size_t i = 0; i < filters.size(); ++i)
        if (matches(filters[i]))
            return static_cast<int>(i) + 1;
    return requested;
}

Dialogs& dialogs() { return *g_dialogs.load(); }

// Null reinstalls the silent object, so the pointer that dialogs() dereferences is never null.
Dialogs* setDialogs(Dialogs* d) { return g_dialogs.exchange(d ? d : &g_silent); }

} // namespace kp
