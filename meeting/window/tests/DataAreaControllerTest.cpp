// The window's side of the whiteboard: what each movie call sends through the
// door, the zoom only under chairman control, a deleted document's removal,
// and who may share a web page.

#include "CMeetingApp.h"
#include "DataAreaController.h"
#include "ServerDoor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Sent {
    // The name of the server function, with the whole parameter list beside it. The tests read the
    // list's element 1, which holds the message itself.
    std::string function;
    AMFVariant parameters;
};

class DataAreaControllerTest : public ::testing::Test
{
protected:
    // The chairman mode is global. It is set to 0 before and after each test, so the tests do not
    // depend on their order.
    void SetUp() override { theApp.m_nChairmanMode = 0; }
    void TearDown() override { theApp.m_nChairmanMode = 0; }

    // The order of these members matters: the door's function writes to m_sent, and the controller
    // is given the door, so each is built after the one it needs and destroyed before it.
    std::vector<Sent> m_sent;
    ServerDoor m_door{[this](const std::string& function, const AMFVariant& parameters) {
        m_sent.push_back({function, parameters});
    }};
    DataAreaController m_controller{m_door};
};

// Runs each call of the controller once and checks the server function it goes to and the name it
// carries. A second part looks into the body of the page message.
TEST_F(DataAreaControllerTest, EachMovieCallLeavesAsItsMessage)
{
    AMFVariant page = AMFVariant::MakeObject();
    page["m_FileID"] = 3;
    page["m_curPageNum"] = 5;
    // An extra field the controller has to leave out. The check at the end of this test looks for
    // it.
    page["m_DocName"] = "not sent";
    AMFVariant shape = AMFVariant::MakeObject();
    shape["eventType"] = "shapeAdd";
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* function;
        // The bus item's name, or the relayed function, or the change's event.
        const char* name;
    };
    const Case cases[] = {
        {"page", [&] { m_controller.PublishPage(page); }, "Remote_PubMsg", "ShowPage"},
        {"drawing", [&] { m_controller.SendChange(shape); }, "ServerFunc_WBChange", "shapeAdd"},
        {"laser", [&] { m_controller.SendLaser(AMFVariant("1,2")); }, "ServerFunc_CallClientFunc", "ClientFunc_OnLaserPenInfo"},
        {"scroll", [&] { m_controller.SendScroll(4, 5); }, "ServerFunc_CallClientFunc", "ClientFunc_WBScroll"},
        {"media", [&] { m_controller.PublishMediaState(9, "play", 1.5, true); }, "Remote_PubMsg", "SetFlashFilePlayState"},
        {"step", [&] { m_controller.PublishStep(1, 2); }, "Remote_PubMsg", "gotoStep"},
        {"removal", [&] { m_controller.DeleteDocument(8, 3); }, "ServerFunc_WBChange", "docRemove"},
        {"web page", [&] { m_controller.PublishWebPage(QStringLiteral("https://example.org/")); }, "Remote_PubMsg",
         "ShareIE"},
    };
    for (const Case& c : cases) {
        // Emptied in every round, so that the count of 1 below belongs to this call alone.
        m_sent.clear();
        c.call();
        ASSERT_EQ(m_sent.size(), 1u) << c.what;
        EXPECT_EQ(m_sent[0].function, c.function) << c.what;
        const AMFVariant& first = m_sent[0].parameters[1u];
        // The message has one of three forms. A string is the name of the relayed function, as for
        // the laser. An object with an eventType is a whiteboard change, such as "docRemove". Any
        // other object is a bus item with its name, such as "ShowPage".
        const std::string name = first.Type() == VT_String ? first.AsString()
                                 : first.HasKey("eventType") ? first["eventType"].AsString()
                                                             : first["name"].AsString();
        EXPECT_EQ(name, c.name) << c.what;
    }
    m_sent.clear();
    m_controller.PublishPage(page);
    const AMFVariant& body = m_sent.at(0).parameters[1u]["body"];
    EXPECT_EQ(body["m_FileID"].AsInt(), 3);
    EXPECT_EQ(body["m_curPageNum"].AsInt(), 5);
    EXPECT_FALSE(body.HasKey("m_DocName")) << "only the file and page go out";
}

// The receivers record the item's associated user as the page's sharer.
TEST_F(DataAreaControllerTest, TheSharedWebPageNamesTheLocalUserAsItsSharer)
{
    // Stands for the local user with the id 7, which has to turn up in the message as the
    // associated user.
    struct Local : ILocalUserSource {
        uint32_t GetLocalUserID() const override { return 7; }
        std::string GetLocalNickNameUtf8() const override { return "Ann"; }
        bool IsLocalUserAudit() const override { return false; }
    } local;
    theApp.SetLocalUserSource(&local);
    m_controller.PublishWebPage(QStringLiteral("https://example.org/"));
    // The source is a local object, so the program must let go of it before the test ends. This
    // comes before the ASSERT, which would leave the test at once on failure.
    theApp.SetLocalUserSource(nullptr);
    ASSERT_EQ(m_sent.size(), 1u);
    const AMFVariant& item = m_sent[0].parameters[1u];
    EXPECT_EQ(item["name"].AsString(), "ShareIE");
    EXPECT_EQ(item["associatedUserID"].AsUInt(), 7u);
    EXPECT_EQ(item["body"].AsString(), "https://example.org/");
}

TEST_F(DataAreaControllerTest, TheZoomIsFollowedOnlyUnderChairmanControl)
{
    // SetUp() left the mode at 0, so the first zoom must send nothing. The same call in mode 1
    // sends one message, which shows that the mode alone decides.
    m_controller.PublishZoom(1, 1.5);
    EXPECT_TRUE(m_sent.empty());
    theApp.m_nChairmanMode = 1;
    m_controller.PublishZoom(1, 1.5);
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0].parameters[1u]["name"].AsString(), "ZoomInfo");
    EXPECT_EQ(m_sent[0].parameters[1u]["body"]["ZoomValue"].AsDouble(), 1.5);
}

TEST_F(DataAreaControllerTest, OnlyTheControlHolderOrTheChairmanSharesAWebPage)
{
    struct Case {
        const char* what;
        bool replayed;
        uint32_t sender;
        uint32_t chairman;
        int control;
        bool allowed;
    };
    // Control 1 is holding and 2 is asking, which is not enough. In the fourth row sender and
    // chairman are both 0 and so equal, but 0 means there is no chairman, and sharing is refused.
    // The last two rows differ only in replayed: what the server kept is accepted without asking
    // for the sender's role again.
    const Case cases[] = {
        {"holder of the data control", false, 5, 2, 1, true},
        {"chairman", false, 2, 2, 0, true},
        {"asking for the control", false, 5, 2, 2, false},
        {"nobody's chair is no chairman", false, 0, 0, 0, false},
        {"a plain participant", false, 5, 2, 0, false},
        {"replayed as the server kept it", true, 5, 2, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataAreaController::MayShareWebPage(c.replayed, c.sender, c.chairman, c.control), c.allowed) << c.what;
}

} // namespace
