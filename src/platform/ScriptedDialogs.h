// A Dialogs for tests: records every call and answers from a queue.
#pragma once
#include "platform/Dialogs.h"

#include <deque>
#include <string>
#include <vector>

namespace kp {

struct DialogCall {
    enum Kind { Message, Box, Input, Query, Password, Open, Save } kind;
    std::string text;     // message text or prompt
    std::string caption;  // box caption or dialog title
    TButtons buttons = TButtons::OK;
    std::string def;      // input default or preset file name
};

class ScriptedDialogs : public Dialogs {
public:
    // Answers, taken in order by the calls that need one.
    std::deque<int> boxAnswers;                     // TModalResult for MessageBox
    std::deque<std::string> inputAnswers;           // InputBox/InputQuery/PasswordQuery text; "\x1b" cancels
    std::deque<std::vector<std::string>> fileAnswers; // Open/Save; empty vector cancels
    // Used when the queue is empty; mrNone means the answer that acts least
    // for the buttons shown (No, or Cancel where there is one).
    int defaultBoxAnswer = mrNone;

    std::vector<DialogCall> calls;

    std::vector<std::string> Messages() const; // texts of ShowMessage and MessageBox calls, in order
    void Reset();

    void ShowMessage(const std::string& text) override;
    int MessageBox(const std::string& text, const std::string& caption, TButtons buttons, TIcon icon) override;
    std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
    bool PasswordQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
    bool OpenDialog(const FileDialogRequest& request, std::vector<std::string>& files) override;
    bool SaveDialog(const FileDialogRequest& request, std::string& file) override;
};

// Installs a ScriptedDialogs for the lifetime of the object.
class ScopedScriptedDialogs : public ScriptedDialogs {
public:
    ScopedScriptedDialogs() { previous_ = setDialogs(this); }
    ~ScopedScriptedDialogs() override { setDialogs(previous_); }
    ScopedScriptedDialogs(const ScopedScriptedDialogs&) = delete;
    ScopedScriptedDialogs& operator=(const ScopedScriptedDialogs&) = delete;

private:
    Dialogs* previous_;
};

} // namespace kp
