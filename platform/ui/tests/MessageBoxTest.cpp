/*
 * Checks that MessageBox hands its text, caption and type to the installed handler and returns the
 * handler's answer, with the application title standing in for an omitted caption.
 */
#include "MessageBox.h"

#include "UiTestApplication.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBox, EmptyCaptionTakesTheApplicationTitleAndTheHandlerAnswers)
{
    EnsureUiTestApplication();
    SetApplicationTitle(QStringLiteral("Tessaly"));
    QString seenText;
    QString seenCaption;
    unsigned seenType = 0;
    const MessageBoxHandler previous = SetMessageBoxHandler([&](QWidget*, const QString& text, const QString& caption, unsigned type) {
        seenText = text;
        seenCaption = caption;
        seenType = type;
        return IDYES;
    });
    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("command-line parameter error !")), IDYES);
    EXPECT_EQ(seenText, QStringLiteral("command-line parameter error !"));
    EXPECT_EQ(seenCaption, QStringLiteral("Tessaly"));
    EXPECT_EQ(seenType, MB_OK);

    MessageBox(nullptr, QStringLiteral("text"), QStringLiteral("提示"), MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(seenCaption, QStringLiteral("提示"));
    EXPECT_EQ(seenType, MB_YESNO | MB_ICONQUESTION);

    // The handler captures this test's locals by reference, so it must be replaced before they go
    // out of scope; the title outlives the test as well and is cleared.
    SetMessageBoxHandler(previous);
    SetApplicationTitle(QString());
}

} // namespace
