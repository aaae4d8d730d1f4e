/*
 * Runs connection statuses through Decide and ConnectedServerNotice and compares the results field
 * by field. Status builds a status in the shape Decide reads, and the fixture gives the language
 * texts known values before each test and clears them afterwards, since they are globals that
 * other tests in the same program may read. Both tests are tables walked by a loop, with the row's
 * name or address printed when a check fails.
 */
#include "ConnectStatusDecision.h"
#include "LanguageTexts.h"

#include <gtest/gtest.h>

namespace {

using Action = ConnectStatusDecision::Action;

// A null `application`, the default, leaves the key out altogether. That is how the row without a
// text gets a refusal that gives no reason.
AMFVariant Status(const char* code, const AMFVariant& application = AMFVariant())
{
    AMFVariant info = AMFVariant::MakeObject();
    info["code"] = code;
    if (!(application == AMFVariant()))
        info["application"] = application;
    AMFVariant status = AMFVariant::MakeObject();
    // Slot 0 only takes up its place: Decide reads the info map from index 1.
    status["invoke"]["parameters"][0] = AMFVariant();
    status["invoke"]["parameters"][1] = info;
    return status;
}

// Each text gets a different value, so a wrong choice in Decide shows as a mismatch and cannot
// pass by chance.
class ConnectStatus : public testing::Test
{
protected:
    void SetUp() override
    {
        g_MRC_S2C_muchPeople = QStringLiteral("full");
        g_MRC_S2C_roomLocked = QStringLiteral("locked");
        g_MRC_S2C_meetingIsEnd = QStringLiteral("ended");
        g_strServerBusy = QStringLiteral("busy, trying again");
        g_MRC_S2C_connectFail = QStringLiteral("fail");
        g_MRC_S2C_connectRetry = QStringLiteral("retry");
        g_MRC_alert_title = QStringLiteral("Alert");
        g_ConnectServet_Text = QStringLiteral("Connected to server node ");
        g_ConnectServet_Server = QStringLiteral(".");
    }
    void TearDown() override
    {
        // The list has to name the same texts as SetUp; one added there and not here would keep
        // its test value after the test.
        for (QString* text : {&g_MRC_S2C_muchPeople, &g_MRC_S2C_roomLocked, &g_MRC_S2C_meetingIsEnd, &g_strServerBusy, &g_MRC_S2C_connectFail,
                              &g_MRC_S2C_connectRetry, &g_MRC_alert_title, &g_ConnectServet_Text,
                              &g_ConnectServet_Server})
            text->clear();
    }
};

// Checks action, message, title and waiting text for each kind of status, including ones without a
// usable code. The success notice has its own test below.
TEST_F(ConnectStatus, DecisionsByCode)
{
    struct Case
    {
        const char* what;
        AMFVariant status;
        bool proxy;
        Action action;
        QString message;
        QString title;
    };
    // For refusals, 10.0 and "10" must both say "locked"; 7.0 has no case of its own and shows as
    // "7"; a refusal without a reason falls back to "fail". The two Failed rows differ only in the
    // proxy flag, which alone changes the action.
    const Case cases[] = {
        {"success", Status("NetConnection.Connect.Success"), false, Action::Connected, {}, {}},
        {"rejected, too many", Status("NetConnection.Connect.Rejected", 3.0), false, Action::Rejected,
         QStringLiteral("full"), QStringLiteral("Alert")},
        {"rejected, locked as number", Status("NetConnection.Connect.Rejected", 10.0), false, Action::Rejected,
         QStringLiteral("locked"), QStringLiteral("Alert")},
        {"rejected, locked as text", Status("NetConnection.Connect.Rejected", "10"), false, Action::Rejected,
         QStringLiteral("locked"), QStringLiteral("Alert")},
        {"rejected, the meeting ended", Status("NetConnection.Connect.Rejected", 12.0), false, Action::Rejected,
         QStringLiteral("ended"), QStringLiteral("Alert")},
        // A busy server is not a full room: the window tries again, and only
        // when it gives up does it say the nearest.
        {"rejected, the server is busy", Status("NetConnection.Connect.Rejected", 50.0), false, Action::Busy,
         QStringLiteral("full"), QStringLiteral("Alert")},
        {"rejected with its own text", Status("NetConnection.Connect.Rejected", "meeting over"), false,
         Action::Rejected, QStringLiteral("meeting over"), QStringLiteral("Alert")},
        {"rejected with another number", Status("NetConnection.Connect.Rejected", 7.0), false, Action::Rejected,
         QStringLiteral("7"), QStringLiteral("Alert")},
        {"rejected without a text", Status("NetConnection.Connect.Rejected"), false, Action::Rejected,
         QStringLiteral("fail"), QStringLiteral("Alert")},
        {"failed, no proxy", Status("NetConnection.Connect.Failed"), false, Action::Failed, QStringLiteral("fail"), {}},
        {"failed behind a proxy", Status("NetConnection.Connect.Failed"), true, Action::AskNetworkSettings,
         QStringLiteral("fail"), {}},
        {"closed", Status("NetConnection.Connect.Closed"), false, Action::Retry, QStringLiteral("retry"), {}},
        {"no code", AMFVariant(), true, Action::Retry, QStringLiteral("retry"), {}},
        {"code of the wrong kind", Status("x", 1.0).IsArray() ? AMFVariant() : AMFVariant("junk"), false,
         Action::Retry, QStringLiteral("retry"), {}},
    };
    for (const Case& c : cases) {
        const ConnectStatusDecision decision = ConnectStatusDecision::Decide(c.status, "", c.proxy);
        EXPECT_EQ(decision.action, c.action) << c.what;
        EXPECT_EQ(decision.message, c.message) << c.what;
        EXPECT_EQ(decision.title, c.title) << c.what;
        // The expected waiting text follows from the action, so the table needs no column for it:
        // only Busy has one.
        EXPECT_EQ(decision.waiting, c.action == Action::Busy ? QStringLiteral("busy, trying again") : QString()) << c.what;
    }
}

// Checks that the notice appears for exactly four dotted parts and is empty for anything else.
TEST_F(ConnectStatus, DottedQuadShowsTheServerNode)
{
    struct Case
    {
        const char* address;
        QString notice;
    };
    const Case cases[] = {
        {"10.1.2.34", QStringLiteral("Connected to server node 34.")},
        {"127.0.0.1", QStringLiteral("Connected to server node 1.")},
        {"localhost", QString()},
        {"a.b.c", QString()},
        {"1.2.3.4.5", QString()},
        {"", QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConnectStatusDecision::ConnectedServerNotice(c.address), c.notice) << c.address;
        // The same address goes through Decide as well, which proves that the success branch
        // passes it on and keeps the result.
        const ConnectStatusDecision decision =
            ConnectStatusDecision::Decide(Status("NetConnection.Connect.Success"), c.address, false);
        EXPECT_EQ(decision.notice, c.notice) << c.address;
    }
}

} // namespace
