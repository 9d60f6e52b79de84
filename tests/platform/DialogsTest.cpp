#include "platform/HandlerGuard.h"
#include "platform/NumText.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

TEST(Dialogs, ScriptedAnswersAndRecordsEveryCall)
{
    kp::ScopedScriptedDialogs d;
    d.boxAnswers = {kp::mrYes};
    EXPECT_TRUE(kp::AskYesNo(" Do you want to save the File Info ", "/img/a.st7"));
    EXPECT_FALSE(kp::AskYesNo("again?", "c")); // the queue is empty: the answer that acts least
    EXPECT_FALSE(kp::AskOkCancel("File exists, overwrite ?", "c"));
    d.inputAnswers = {"\x1b"};
    EXPECT_EQ(kp::dialogs().InputBox("Ramp", "lines", "510"), "510"); // cancel gives the default
    ASSERT_EQ(d.calls.size(), 4u);
    EXPECT_EQ(d.calls[0].caption, "/img/a.st7");
    EXPECT_EQ(d.calls[0].buttons, kp::TButtons::YesNo);
}

TEST(Dialogs, HandlerGuardShowsTheExceptionAndStops)
{
    kp::ScopedScriptedDialogs d;
    bool after = false;
    EXPECT_FALSE(kp::Guarded([&] {
        kp::StrToFloat("abc");
        after = true;
    }));
    EXPECT_FALSE(after);
    ASSERT_EQ(d.Messages().size(), 1u);
    EXPECT_EQ(d.Messages()[0], "'abc' is not a number");
    EXPECT_TRUE(kp::Guarded([] {}));
}

TEST(Dialogs, TheFilterOfTheProposedNameIsShownFirst)
{
    const std::string derived = "st7|*.st7|Fits  *.fit|*.fit|text *.txt|*.txt";
    struct Row {
        std::string filter, fileName, defaultExt;
        int requested, shown;
    } rows[] = {
        {derived, "slim", "st7", 1, 1},           // the name takes the default extension
        {derived, "unnamed.fit", "fit", 2, 2},    // as requested
        {derived, "unnamed.fit", "st7", 1, 2},    // the name wins over a request that does not match it
        {derived, "/data/UNNAMED.FIT", "", 1, 2}, // case does not matter; the folder does not count
        {derived, "part.png", "", 3, 3},          // nothing matches: as requested
        {derived, "", "txt", 1, 1},               // no name: as requested
        {"SBIG (*.st*)|*.st*;*.fit|All (*.*)|*.*", "a.fit", "", 2, 2}, // both match: the requested one
        {"SBIG (*.st*)|*.st*;*.fit|All (*.*)|*.*", "a.fit", "", 9, 1}, // a request past the list
    };
    for (const Row& r : rows) {
        kp::FileDialogRequest q;
        q.filter = r.filter;
        q.fileName = r.fileName;
        q.defaultExt = r.defaultExt;
        q.filterIndex = r.requested;
        EXPECT_EQ(kp::InitialFilterIndex(q), r.shown) << r.fileName << " " << r.requested;
    }
    const auto parsed = kp::ParseFileFilter("a|*.x;*.y|b|*.z|dangling");
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0].description, "a");
    EXPECT_EQ(parsed[0].patterns, (std::vector<std::string>{"*.x", "*.y"}));
    EXPECT_EQ(parsed[1].patterns, std::vector<std::string>{"*.z"});
}
