// The own-name journey: Test opens the tools menu's rename item, the name
// dialog offers his current name with OK grey until he types, he types a new
// one (blanks around it, a "|" inside) and confirms; Bea's user list shows the
// trimmed new name and no longer the old one.

#include "Journey.h"

namespace {

constexpr int kToolsButton = 1114;
constexpr int kNameEdit = 1336;
constexpr int kOk = 1;

} // namespace

TEST_F(Journey, AParticipantRenamesHimselfAndTheOthersSeeIt)
{
    JourneyParticipant& test = JoinByAddress(QStringLiteral("Test"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(bea, QStringLiteral("Test")); }, 15000));

    test.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(test, QStringLiteral("CTopDlg"), kToolsButton, {Text("NAME_label_EditName")}));
    const QString title = Text("NAME_label_EditName");
    ASSERT_TRUE(WaitUntil([&] { return test.HasWindow(title); }, 5000)) << "no name dialog";
    test.Raise(title);
    EXPECT_FALSE(test.Enabled(QStringLiteral("CEditNameDlg"), kOk)) << "OK before any change";
    Step(QStringLiteral("Test's name dialog"), &test, title);

    test.Click(QStringLiteral("CEditNameDlg"), kNameEdit);
    test.Key("End");
    for (int i = 0; i < 20; ++i)
        test.Key("BackSpace");
    test.Type(QStringLiteral("  Tessa | Sales  "));
    ASSERT_TRUE(WaitUntil([&] { return test.Enabled(QStringLiteral("CEditNameDlg"), kOk); }, 3000));
    Step(QStringLiteral("Test types a new name"), &test, title);
    test.Click(QStringLiteral("CEditNameDlg"), kOk);
    ASSERT_TRUE(WaitUntil([&] { return !test.HasWindow(title); }, 5000)) << "the dialog stayed open";

    ASSERT_TRUE(WaitUntil([&] { return RosterHas(bea, QStringLiteral("Tessa | Sales")); }, 15000));
    EXPECT_FALSE(RosterHas(bea, QStringLiteral("Test")));
    EXPECT_TRUE(WaitUntil([&] { return RosterHas(test, QStringLiteral("Tessa | Sales")); }, 5000));
    Step(QStringLiteral("Bea's list shows the new name"), &bea);
}
