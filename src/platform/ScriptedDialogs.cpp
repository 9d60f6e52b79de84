/*
 * Plays the user's part in dialogs from prepared answers. Each dialog call is first added to the
 * log, then takes its answer from the front of a queue, so cancelled dialogs are logged too. The
 * text and password questions share one queue, and the open and save dialogs share another, so
 * answers must be queued in the order the calls will come.
 */
#include "platform/ScriptedDialogs.h"

namespace kp {
namespace {

const std::string kCancel = "\x1b";

} // namespace

std::vector<std::string> ScriptedDialogs::Messages() const
{
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.kind == DialogCall::Message || c.kind == DialogCall::Box)
            out.push_back(c.text);
    return out;
}

// defaultBoxAnswer is not touched and stays in force after a reset.
void ScriptedDialogs::Reset()
{
    calls.clear();
    boxAnswers.clear();
    inputAnswers.clear();
    fileAnswers.clear();
}

void ScriptedDialogs::ShowMessage(const std::string& text) { calls.push_back({DialogCall::Message, text, "", TButtons::OK, ""}); }

int ScriptedDialogs::MessageBox(const std::string& text, const std::string& caption, TButtons buttons, TIcon)
{
    calls.push_back({DialogCall::Box, text, caption, buttons, ""});
    // A box with only OK takes nothing from the queue, so answers are queued just for boxes that
    // offer a choice.
    if (buttons == TButtons::OK)
        return mrOk;
    if (boxAnswers.empty()) {
        if (defaultBoxAnswer != mrNone)
            return defaultBoxAnswer;
        return buttons == TButtons::YesNo ? mrNo : mrCancel;
    }
    const int a = boxAnswers.front();
    boxAnswers.pop_front();
    return a;
}

std::string ScriptedDialogs::InputBox(const std::string& caption, const std::string& prompt, const std::string& def)
{
    calls.push_back({DialogCall::Input, prompt, caption, TButtons::OKCancel, def});
    if (inputAnswers.empty())
        return def;
    std::string a = inputAnswers.front();
    inputAnswers.pop_front();
    // The return value can't report a cancel, so a cancelled box gives def, the same as an empty
    // queue.
    return a == kCancel ? def : a;
}

// value changes only when true is returned. A queued empty string is a real answer and empties
// value.
bool ScriptedDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    calls.push_back({DialogCall::Query, prompt, caption, TButtons::OKCancel, value});
    if (inputAnswers.empty())
        return false;
    std::string a = inputAnswers.front();
    inputAnswers.pop_front();
    if (a == kCancel)
        return false;
    value = a;
    return true;
}

bool ScriptedDialogs::PasswordQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    // The typed text is not recorded.
    calls.push_back({DialogCall::Password, prompt, caption, TButtons::OKCancel, ""});
    if (inputAnswers.empty())
        return false;
    std::string a = inputAnswers.front();
    inputAnswers.pop_front();
    if (a == kCancel)
        return false;
    value = a;
    return true;
}

bool ScriptedDialogs::OpenDialog(const FileDialogRequest& request, std::vector<std::string>& files)
{
    calls.push_back({DialogCall::Open, request.filter, request.title, TButtons::OKCancel, request.fileName});
    // An empty vector at the front means cancel and must be removed too, or it would cancel the
    // next call as well. With {} and {"a.txt"} queued, the first call returns false and the second
    // gives a.txt.
    if (fileAnswers.empty() || fileAnswers.front().empty()) {
        if (!fileAnswers.empty())
            fileAnswers.pop_front();
        return false;
    }
    files = fileAnswers.front();
    fileAnswers.pop_front();
    return true;
}

bool ScriptedDialogs::SaveDialog(const FileDialogRequest& request, std::string& file)
{
    calls.push_back({DialogCall::Save, request.filter, request.title, TButtons::OKCancel, request.fileName});
    if (fileAnswers.empty() || fileAnswers.front().empty()) {
        if (!fileAnswers.empty())
            fileAnswers.pop_front();
        return false;
    }
    // Only the first name of the entry is used; any others are dropped with it.
    file = fileAnswers.front().front();
    fileAnswers.pop_front();
    return true;
}

} // namespace kp
