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
