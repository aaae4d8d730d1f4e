// The window's side of sharing without the window: what starting, running and
// stopping each kind of share asks of the media client and sends through the
// door, with the chooser replaced and the media client a recorder.
#include "CAppShareAreaDlg.h"
#include "CCapDlg.h"
#include "MediaClientRecorder.h"
#include "ServerDoor.h"
#include "ShareController.h"
#include "WidgetTestApplication.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One call that reached the door's sender, with the function name and the parameters as the
// controller passed them.
struct SentCall
{
    std::string function;
    AMFVariant parameters;
};

class ShareControllerTest : public testing::Test
{
protected:
    // Runs once for the suite, and the language is loaded only when the application could be set
    // up.
    static void SetUpTestSuite()
    {
        if (WidgetTestApplication::Ensure("meeting_window_share_tests"))
            WidgetTestApplication::LoadLanguage("en_US");
    }
    void SetUp() override
    {
        // The chooser reads `choice` and `chosen` when it runs, not when it is installed, so a
        // test can set them after SetUp. Returning false stands for a cancelled dialog.
        controller.SetChooser([this](ShareController::Choice& out) {
            out = choice;
            return chosen;
        });
        controller.Page()->Create(nullptr, false);
    }
    // Shortens the sent calls to comparable text. Publishing and deleting calls get the name of
    // the item in their second parameter added, as in "Remote_DelMsg StartAppShare"; other
    // functions stay as their bare name.
    std::vector<std::string> Sent() const
    {
        std::vector<std::string> names;
        for (const SentCall& call : sent) {
            const bool item = call.function == "Remote_PubMsg" || call.function == "Remote_DelMsg";
            names.push_back(call.function + (item ? " " + call.parameters[1u]["name"].AsString() : std::string()));
        }
        return names;
    }

    // The controller is built from `client` and `door`, and the door's sender writes to `sent`, so
    // these members are declared ahead of it: members are built in this order and destroyed in
    // reverse.
    MediaClientRecorder client;
    std::vector<SentCall> sent;
    ServerDoor door{[this](const std::string& function, const AMFVariant& parameters) {
        sent.push_back({function, parameters});
    }};
    // Read through a lambda when the controller asks, so a changed value would be seen without
    // building the controller again.
    int controlStatus = 1;
    ShareController controller{&client, door,
                               ShareController::Meeting{[] { return 7u; }, [this] { return controlStatus; },
                                                        [] { return std::string("127.0.0.1"); },
                                                        [] { return std::string("5901"); },
                                                        [] { return std::string("1001"); }},
                               nullptr};
    ShareController::Choice choice;
    bool chosen = true;
};

// One controller goes through the three kinds in turn, so a case also fails when the stop before
// it left something of the earlier share behind.
TEST_F(ShareControllerTest, EachKindStartsItsOwnShareAndStopsItTheSameWay)
{
    struct Case {
        const char* what;
        int kind;
        uint32_t window;
        std::vector<std::string> start;
        std::vector<std::string> stop;
    };
    const Case cases[] = {
        {"a window as the desktop stream", 0, 0x400007, {"StartScreenCapture"}, {"StopScreenCapture", "UnpublishVideo"}},
        {"a window through the host", 1, 0x400007, {"StartAppShareHost"}, {"StopAppShareHost"}},
        {"a region under the frame", 2, 0, {"StartScreenCapture"}, {"StopScreenCapture", "UnpublishVideo"}},
    };
    for (const Case& c : cases) {
        client.ClearCalls();
        sent.clear();
        choice = {c.kind, c.window, QStringLiteral("Editor")};
        controller.ToggleAppShare(true);
        EXPECT_EQ(client.Operations(), c.start) << c.what;
        const MediaCall start = client.Calls().front();
        // The host receives the window, session, user, address and port in that order. The meeting
        // supplies session and port as text, "1001" and "5901", and they are expected here as the
        // integers 1001 and 5901.
        if (c.kind == 1) {
            EXPECT_EQ(start.arguments[0u].AsUInt(), 0x400007u) << c.what;
            EXPECT_EQ(start.arguments[1u].AsInt(), 1001) << c.what;
            EXPECT_EQ(start.arguments[2u].AsUInt(), 7u) << c.what;
            EXPECT_EQ(start.arguments[3u].AsString(), "127.0.0.1") << c.what;
            EXPECT_EQ(start.arguments[4u].AsInt(), 5901) << c.what;
        } else if (c.kind == 2) {
            // A region has no window of its own in the choice (it is 0), so the capture is pointed
            // at the frame's native window. The assertion stops the test before a missing frame
            // would be dereferenced.
            ASSERT_TRUE(controller.m_pCapFrame) << c.what;
            EXPECT_EQ(start.arguments[1u].AsUInt(), uint32_t(controller.m_pCapFrame->winId())) << c.what;
        } else {
            EXPECT_EQ(start.arguments[1u].AsUInt(), 0x400007u) << c.what;
        }
        EXPECT_TRUE(controller.Page()->m_bOwnShare) << c.what;
        EXPECT_TRUE(sent.empty()) << "nothing is announced before the media client reports: " << c.what;
        client.ClearCalls();
        controller.ToggleAppShare(false);
        EXPECT_EQ(client.Operations(), c.stop) << c.what;
        // Two stop operations mean a captured stream, and the second of them must name the stream
        // to unpublish. A host share has one stop operation and no such argument.
        if (c.stop.size() == 2)
            EXPECT_EQ(client.Calls()[1].arguments[0u].AsString(), "liveV7-10000") << c.what;
        // A stop asked for by the user sends the withdrawal even though no start was reported or
        // announced in this test.
        EXPECT_EQ(Sent(), std::vector<std::string>{"Remote_DelMsg StartAppShare"}) << c.what;
        EXPECT_FALSE(controller.m_pCapFrame) << "the frame goes with the share: " << c.what;
    }
}

// The desktop button bypasses the chooser, whose choice still says kind 1 from the host share. If
// the stop went by that old kind, it would ask for StopAppShareHost instead of ending the capture.
TEST_F(ShareControllerTest, TheDesktopButtonsShareStopsItsCaptureAfterAHostShare)
{
    choice = {1, 0x400007, QStringLiteral("Editor")};
    controller.ToggleAppShare(true);
    controller.OnHostStarted();
    controller.ToggleAppShare(false);
    controller.Page()->EnableShareButtons(true);
    controller.Page()->GetControl<QAbstractButton>(IDC_APPSHARE_DESKTOP)->click();
    client.ClearCalls();
    // Stopped before the capture reported.
    controller.ToggleAppShare(false);
    EXPECT_EQ(client.Operations(), (std::vector<std::string>{"StopScreenCapture", "UnpublishVideo"}));
}

// The chooser still fills in the choice but returns false, so neither the media client nor the
// door may hear of it, and the page must drop its active state.
TEST_F(ShareControllerTest, ACancelledChooserOnlyReturnsThePageToIdle)
{
    chosen = false;
    controller.Page()->GetControl<QAbstractButton>(IDC_APPSHARE_SHARE)->setEnabled(true);
    controller.Page()->GetControl<QAbstractButton>(IDC_APPSHARE_SHARE)->click();
    controller.ToggleAppShare(true);
    EXPECT_TRUE(client.Calls().empty());
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(controller.Page()->m_bShareActive);
}

// Starting is only a request. The stream is published and the item announced when the client
// reports the capture as connected.
TEST_F(ShareControllerTest, TheReportedStartIsAnnouncedWithTheSharingServer)
{
    choice = {0, 0, QStringLiteral("Desktop")};
    controller.ToggleAppShare(true);
    client.ClearCalls();
    controller.OnCaptureConnected();
    EXPECT_EQ(client.Operations(), std::vector<std::string>{"PublishVideo"});
    EXPECT_EQ(client.Calls()[0].arguments[0u].AsString(), "liveV7-10000");
    ASSERT_EQ(Sent(), std::vector<std::string>{"Remote_PubMsg StartAppShare"});
    const AMFVariant& item = sent[0].parameters[1u];
    EXPECT_EQ(item["associatedUserID"].AsUInt(), 7u);
    EXPECT_EQ(item["body"]["m_host"].AsString(), "127.0.0.1");
    // In the announcement the port is a number but the session stays text, unlike the host start,
    // where both are passed as numbers.
    EXPECT_EQ(item["body"]["m_port"].AsInt(), 5901);
    EXPECT_EQ(item["body"]["m_HostID"].AsUInt(), 7u);
    EXPECT_EQ(item["body"]["m_SessionID"].AsString(), "1001");
    EXPECT_EQ(item["body"]["m_ShareType"].AsUInt(), 0u);
    EXPECT_TRUE(controller.Page()->GetDlgItem(IDC_APPSHARE_SHARE)->isEnabled()) << "holds the control right";
}

// Covers both sides of the report. A share that ends before OnHostStarted was never announced, so
// nothing is sent; one that ends after it must be withdrawn. This differs from a stop by the user,
// which sends the withdrawal in either case.
TEST_F(ShareControllerTest, AShareThatStopsByItselfAfterItsAnnouncementIsWithdrawn)
{
    choice = {1, 0x400007, QStringLiteral("Editor")};
    controller.ToggleAppShare(true);
    controller.OnAppShareStopped();
    EXPECT_TRUE(sent.empty()) << "a start that failed announced nothing";
    controller.ToggleAppShare(true);
    controller.OnHostStarted();
    sent.clear();
    controller.OnAppShareStopped();
    EXPECT_EQ(Sent(), std::vector<std::string>{"Remote_DelMsg StartAppShare"});
    EXPECT_FALSE(controller.Page()->m_bShareActive);
}

// The picker always answers 9, so both messages must carry 9 as their target. One message per
// click is expected: the first gives control, the second takes it back.
TEST_F(ShareControllerTest, GivingAndTakingControlGoesToThePickedParticipant)
{
    controller.SetUserPicker([](QWidget*) { return 9u; });
    choice = {1, 0x400007, QStringLiteral("Editor")};
    controller.ToggleAppShare(true);
    controller.OnHostStarted();
    sent.clear();
    auto* control = controller.Page()->GetControl<QAbstractButton>(IDC_APPSHARE_CONTROL);
    control->click();
    // Stopping while control is given takes it back first.
    controller.Page()->GetControl<QAbstractButton>(IDC_APPSHARE_SHARE)->click();
    ASSERT_EQ(Sent().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(sent[size_t(i)].function, "ServerFunc_CallClientFunc");
        EXPECT_EQ(sent[size_t(i)].parameters[1u].AsString(), "ClientFunc_RemoteControl");
        EXPECT_EQ(sent[size_t(i)].parameters[2u].AsUInt(), 9u);
        EXPECT_EQ(sent[size_t(i)].parameters[3u].AsBool(), i == 1) << "false gives, true takes back";
    }
}

// Sender and host must agree, and the sender must not be the local user, who is 7 in this fixture.
// So 42 with 42 is accepted, 42 with 43 is refused, and 7 with 7 is refused although the two
// agree.
TEST_F(ShareControllerTest, OnlyTheSharersOwnAnnouncementIsWatched)
{
    AMFVariant item = AMFVariant::MakeObject();
    item["senderID"] = 42u;
    item["body"]["m_HostID"] = 42u;
    EXPECT_TRUE(controller.AcceptsAnnouncement(item));
    item["body"]["m_HostID"] = 43u;
    EXPECT_FALSE(controller.AcceptsAnnouncement(item)) << "a forged host";
    item["senderID"] = 7u;
    item["body"]["m_HostID"] = 7u;
    EXPECT_FALSE(controller.AcceptsAnnouncement(item)) << "the own share";
}

} // namespace
