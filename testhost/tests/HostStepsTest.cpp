// What the test host accepts as the screenshot overlay's answer.
#include "HostSteps.h"

#include <QRect>

#include <gtest/gtest.h>

namespace {

TEST(HostStepsTest, CutScreenNeedsAWholeRectangle)
{
    struct Case {
        const char* line;
        bool accepted;
    };
    // Each rejected row differs from the accepted first one in a single respect: no height, x of
    // -1, x of 20.5, x as the string "20". A failing row therefore points at one rule.
    const Case cases[] = {
        {R"({"step":"cut-screen","x":20,"y":30,"width":100,"height":50})", true},
        {R"({"step":"cut-screen","x":20,"y":30,"width":100})", false},
        {R"({"step":"cut-screen","x":-1,"y":30,"width":100,"height":50})", false},
        {R"({"step":"cut-screen","x":20.5,"y":30,"width":100,"height":50})", false},
        {R"({"step":"cut-screen","x":"20","y":30,"width":100,"height":50})", false},
    };
    for (const Case& c : cases) {
        HostStep step;
        QString error;
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the printed
        // line tells which row it was.
        EXPECT_EQ(ParseHostStep(QByteArray(c.line), &step, &error), c.accepted) << c.line;
        if (c.accepted) {
            EXPECT_EQ(step.kind, HostStep::Kind::CutScreen);
            EXPECT_EQ(QRect(step.x, step.y, step.width, step.height), QRect(20, 30, 100, 50));
        } else {
            // A refused line must also explain itself through error; step is not looked at then.
            EXPECT_FALSE(error.isEmpty()) << c.line;
        }
    }
}

} // namespace
