// What the program reaches from the user's action or the server's message,
// through the window's own paths (no step replaced by a logger): the
// whiteboard's operate request, the tabs a meeting's features take away, the
// video cycle's menu text, the delete right of the shared files, the upload
// progress, the own picture, the end after a failed properties request behind
// a proxy, and the questions tab of a guest.

#include "CAnswerQuestDlg.h"
#include "CDataDlg.h"
#include "CDialogBase.h"
#include "CDocListDlg.h"
#include "CFiletransferDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTopDlg.h"
#include "CVideoDlg.h"
#include "CMyVideoDlg.h"
#include "CVideoPanelDlg.h"
#include "LanguageTexts.h"
#include "MediaWindowBridge.h"
#include "MeetingEnd.h"
#include "MeetingMessages.h"
#include "MenuTemplate.h"
#include "TestParticipant.h"
#include "TopBarMenus.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

AMFVariant PeerWithRole(uint32_t id, const char* name, int role = 0)
{
    AMFVariant peer = AMFVariant::MakeObject();
    peer["m_MeetBuddyID"] = id;
    peer["m_NickName"] = name;
    peer["m_EnablePresence"] = true;
    peer["m_VideoStatus"] = 1;
    peer["m_UserType"] = role;
    return peer;
}

AMFVariant ItemToAll(const std::string& name, uint32_t sender, uint32_t subject, const AMFVariant& body, const std::string& id)
{
    AMFVariant item = AMFVariant::MakeObject();
    item["name"] = name;
    item["id"] = id;
    item["toID"] = 0xFFFFFFFFu;
    item["senderID"] = sender;
    item["associatedUserID"] = subject;
    item["body"] = body;
    return item;
}

class MeetingWiringWindowTest : public MeetingdSuiteTest
{
protected:
    static constexpr uint32_t kOwn = 11;
    static constexpr uint32_t kBob = 12;

    void SetUp() override
    {
        ASSERT_TRUE(PrepareMeeting());
        SetNoMeetingExtras();
    }

    void TearDown() override
    {
        m_dialog.reset();
        WaitUntilClientDelivered();
        TestMediaClient().SetDesktopProxy(false);
    }

    // Opens the window and admits it as 11 with `others`.
    void OpenAdmitted(const std::vector<AMFVariant>& others)
    {
        m_dialog = ShowMeetingWindow();
        ASSERT_TRUE(WaitForConnect());
        ASSERT_TRUE(ReceivePresence(kOwn, others));
        ASSERT_EQ(theApp.GetLocalUserID(), kOwn);
    }

    void Post(const char* function, const AMFVariant& item)
    {
        TestMediaClient().PostInvoke(function, CallParameters({item}));
        ASSERT_TRUE(WaitUntilClientDelivered());
    }

    CParticipant* User(uint32_t id) { return CParticipantManager::GetInstance()->FindUser(id); }
    CDataDlg& Data() { return *m_dialog->m_Panels.m_pDataDlg; }

    std::unique_ptr<CMeetingMainDlg> m_dialog;
};

// The whiteboard's request reaches the floor controller: the item is
// published as the local participant's request, withdrawn by the next press,
// and the chairman's grant reaches the whiteboard.
TEST_F(MeetingWiringWindowTest, TheWhiteboardsOperateRequestIsPublishedWithdrawnAndItsGrantReachesTheBoard)
{
    OpenAdmitted({PeerWithRole(kBob, "Bob", 1)});
    m_dialog->m_Session.m_nChairmanID = kBob;
    TestMediaClient().ClearCalls();

    Data().m_sigOperateRequest.Emit();
    const std::vector<AMFVariant> published = SentItems("Remote_PubMsg");
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0]["name"].AsString(), "RequestOperate");
    EXPECT_EQ(published[0]["id"].AsString(), "RequestOperate" + std::to_string(kOwn));
    EXPECT_EQ(published[0]["associatedUserID"].AsUInt(), kOwn);
    EXPECT_EQ(published[0]["body"]["status"].AsInt(), 1);
    EXPECT_FALSE(published[0]["body"]["force"].AsBool()) << "an attendee asks, he does not grant";
    EXPECT_EQ(User(kOwn)->GetOperateStatus(), 2) << "waiting before the item comes back";

    Data().m_sigOperateRequest.Emit();
    const std::vector<AMFVariant> withdrawn = SentItems("Remote_DelMsg");
    ASSERT_EQ(withdrawn.size(), 1u);
    EXPECT_EQ(withdrawn[0]["name"].AsString(), "RequestOperate");
    EXPECT_EQ(withdrawn[0]["associatedUserID"].AsUInt(), kOwn);

    // Bob, the chairman, grants it: the whiteboard hears the new status.
    AMFVariant grant = AMFVariant::MakeObject();
    grant["status"] = 1;
    grant["force"] = true;
    Post("Remote_PubMsg", ItemToAll("RequestOperate", kBob, kOwn, grant, "RequestOperate" + std::to_string(kOwn)));
    EXPECT_EQ(User(kOwn)->GetOperateStatus(), 1);
    EXPECT_EQ(Data().LastWhiteboardCall(), "OperateStatusChange");
}

// A meeting whose features take the data tools away shows none of their
// tabs, nor the whiteboard's document row; the demo meeting keeps them.
TEST_F(MeetingWiringWindowTest, TheFeatureStringTakesTheDataToolsTabsAway)
{
    struct Case {
        const char* meeting;
        int serial;
        bool tabs;
    };
    // The demo meeting last: its features are the program's again afterwards.
    const Case cases[] = {{"1003", 52015, false}, {"1001", 52013, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meeting);
        ASSERT_TRUE(PrepareMeeting());
        SetMeetingApp(MeetingAddress(Meetingd().HttpPort(), QString::fromLatin1(c.meeting), 0, c.serial));
        SetNoMeetingExtras();
        m_dialog = ShowMeetingWindow();
        ASSERT_TRUE(WaitForConnect());
        ASSERT_EQ(m_dialog->m_Session.m_Join.m_strMeetingID, c.meeting);
        int pages = 0;
        for (DataPage slot : {DataPage::Whiteboard, DataPage::AppShare, DataPage::FileTransfer, DataPage::Vote, DataPage::QA}) {
            QWidget* page = Data().Page(slot);
            if (!page)
                continue;
            ++pages;
            EXPECT_EQ(Data().FindTab(page) >= 0, c.tabs) << "page slot " << static_cast<int>(slot);
        }
        EXPECT_GE(pages, 3) << "the window's tests make the files, vote and questions pages";
        EXPECT_GE(Data().TabCount(), 1) << "the meeting information stays";
        // Connected, the window asks meetingd for the document list; its reply
        // is in once the whiteboard's documents are asked for.
        TestMediaClient().PostConnectStatus("NetConnection.Connect.Success");
        ASSERT_TRUE(WaitUntil([] { return !TestMediaClient().ServerCalls("ServerFunc_WBRequestDocs").empty(); }));
        EXPECT_EQ(m_dialog->m_Panels.m_pDocListDlg->DocumentNames().contains(g_MRC_WhiteBoard), c.tabs)
            << "the whiteboard's document row";
        m_dialog.reset();
        WaitUntilClientDelivered();
        ResetTestMediaClient();
    }
}

// Starting the cycle from the menu turns its item into the stop command;
// stopping turns it back.
TEST_F(MeetingWiringWindowTest, TheVideoCycleItemReadsStopWhileTheCycleRuns)
{
    OpenAdmitted({PeerWithRole(kBob, "Bob")});
    m_dialog->m_Video.m_Cycle.m_chooseVideoCycle = [](int& count, int& interval, bool& includeSelf) {
        count = 1;
        interval = 3600;
        includeSelf = false;
        return true;
    };
    CTopDlg& top = *m_dialog->m_Panels.m_pTopDlg;
    auto itemText = [&] { return FindMenuCommand(top.Menu(TopBarMenus::IDR_TOOLS), TopBarMenus::ID_VIDEO_CYCLE)->text(); };
    ASSERT_EQ(itemText(), g_TbM_label_VideoCycle);
    top.m_sigVideoCycle.Emit(false);
    EXPECT_TRUE(m_dialog->m_Session.m_bVideoCycle);
    EXPECT_EQ(itemText(), g_TbM_label_StopVideoCycle);
    top.m_sigVideoCycle.Emit(top.VideoCycleShownRunning());
    EXPECT_FALSE(m_dialog->m_Session.m_bVideoCycle);
    EXPECT_EQ(itemText(), g_TbM_label_VideoCycle);
}

// Only the chairman deletes a file someone else shared; anybody else gets
// the page's message and keeps the row.
TEST_F(MeetingWiringWindowTest, OnlyTheChairmanDeletesAnothersSharedFile)
{
    OpenAdmitted({PeerWithRole(kBob, "Bob")});
    AMFVariant file = AMFVariant::MakeObject();
    file["m_FileID"] = "31";
    file["m_FileName"] = "plan.pdf";
    file["m_FileSize"] = "2K";
    file["m_Sender"] = "Bob";
    file["m_FileUrl"] = "/uploads/1001/plan.pdf";
    file["m_FileType"] = "pdf";
    Data().AddFileToList(file);
    CFiletransferDlg* page = Data().FilePage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Downloads().size(), 1u);
    {
        MessageBoxRecorder boxes(IDOK);
        page->DeleteShared(0);
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_EQ(boxes.Texts().front(), g_fileTransfer_deletefile);
        EXPECT_EQ(page->Downloads().size(), 1u) << "the row stays";
    }
    // The chair comes to the local participant: the right comes with it.
    Post("Remote_PubMsg", ItemToAll("ChairmanChange", kOwn, kOwn, AMFVariant::MakeObject(), "ChairmanChange"));
    ASSERT_TRUE(Data().IsChairman());
    MessageBoxRecorder boxes(IDOK);
    page->DeleteShared(0);
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_TRUE(page->Downloads().empty());
}

// The worker's progress of a shared-file upload shows on its row as a
// percentage of the transfer.
TEST_F(MeetingWiringWindowTest, ASharedFileUploadShowsItsProgressOnItsRow)
{
    OpenAdmitted({});
    CFiletransferDlg* page = Data().FilePage();
    ASSERT_NE(page, nullptr);
    int transfer = 0;
    page->Hooks().chooseUploadFile = [] { return QStringLiteral("/tmp/report.bin"); };
    page->Hooks().measure = [](const QString&, uint64_t& size) {
        size = 1000;
        return true;
    };
    // The worker is not asked: the test plays its progress.
    page->Hooks().upload = [&](const QString& path, uint64_t size, bool allUsers, const std::vector<uint32_t>&) {
        transfer = theApp.NextTransferID();
        theApp.AddTransfer(transfer, path, static_cast<int64_t>(size), 1, allUsers, 0);
        return transfer;
    };
    page->Upload();
    ASSERT_EQ(page->Uploads().size(), 1u);
    ASSERT_NE(transfer, 0);
    PostMessage(m_dialog.get(), WM_UPLOAD_PROGRESS, static_cast<WPARAM>(transfer), 400);
    const auto progress = [&] { return page->CellText(CFiletransferDlg::IDC_UPLOAD_LIST, 0, CFiletransferDlg::UpProgress); };
    EXPECT_TRUE(WaitUntil([&] { return progress() == QStringLiteral("40%"); })) << progress().toStdString();
    theApp.RemoveTransfer(transfer);
}

// The own picture takes the own camera's window at once: the preview stops,
// and the window shows the picture instead of the preview's last frame.
TEST_F(MeetingWiringWindowTest, TheOwnPictureReplacesTheOwnPreview)
{
    OpenAdmitted({PeerWithRole(kBob, "Bob")});
    CParticipant* own = User(kOwn);
    own->SetVideoStatus(1, 0);
    m_dialog->m_Video.WatchVideo(kOwn, 0);
    CVideoDlg* tile = m_dialog->m_Panels.m_pVideoPanelDlg->FindVideo(static_cast<int>(kOwn), 0);
    ASSERT_NE(tile, nullptr);
    ASSERT_EQ(own->GetVideoStatus(0), 2);
    // A frame of the preview is on show.
    std::vector<uint32_t> pixels(16 * 16, 0xFF00FF00u);
    tile->Picture().Bridge()->PresentVideoFrame(pixels.data(), 16, 16, 16 * 4);
    ASSERT_TRUE(WaitUntil([&] { return !tile->Picture().Bridge()->CurrentFrame().isNull(); }));

    const QString path = QStringLiteral("/tmp/tessaly-own-picture.png");
    own->SetPictureName(path);
    TestMediaClient().ClearCalls();
    AMFVariant picture = AMFVariant::MakeObject();
    picture["m_FileID"] = "5";
    picture["m_FileUrl"] = "/uploads/1001/ab_me.png";
    picture["bShow"] = true;
    m_dialog->ShowPicture(picture);

    EXPECT_TRUE(HasOperation("StopLocalPreview"));
    EXPECT_EQ(tile->Picture().GetPicture(), path);
    EXPECT_TRUE(WaitUntil([&] { return tile->Picture().Bridge()->CurrentFrame().isNull(); }))
        << "the preview's last frame still covers the picture";
    ASSERT_EQ(SentItems("Remote_PubMsg").size(), 1u);
    EXPECT_EQ(SentItems("Remote_PubMsg")[0]["name"].AsString(), "ShowPicture");
}

// Withdrawn in the settings, the picture gives the own window back to the
// camera, and its item goes: the others play the camera again (an item
// published anew would send them to download a picture that is not there).
TEST_F(MeetingWiringWindowTest, TheWithdrawnPictureGivesTheOwnCameraBackAndDeletesTheItem)
{
    OpenAdmitted({PeerWithRole(kBob, "Bob")});
    CParticipant* own = User(kOwn);
    own->SetVideoStatus(1, 0);
    m_dialog->m_Video.WatchVideo(kOwn, 0);
    CVideoDlg* tile = m_dialog->m_Panels.m_pVideoPanelDlg->FindVideo(static_cast<int>(kOwn), 0);
    ASSERT_NE(tile, nullptr);
    own->SetPictureName(QStringLiteral("/tmp/tessaly-own-picture.png"));
    AMFVariant picture = AMFVariant::MakeObject();
    picture["m_FileID"] = "5";
    picture["m_FileUrl"] = "/uploads/1001/ab_me.png";
    picture["bShow"] = true;
    m_dialog->ShowPicture(picture);
    ASSERT_FALSE(tile->Picture().GetPicture().isEmpty());

    // The settings clear the name, then say the picture is withdrawn.
    own->SetPictureName(QString());
    TestMediaClient().ClearCalls();
    AMFVariant withdrawn;
    withdrawn["bShow"] = false;
    m_dialog->ShowPicture(withdrawn);

    EXPECT_TRUE(HasOperation("StartLocalPreview"));
    EXPECT_TRUE(tile->Picture().GetPicture().isEmpty());
    EXPECT_TRUE(SentItems("Remote_PubMsg").empty()) << "the withdrawal was published as a picture";
    ASSERT_EQ(SentItems("Remote_DelMsg").size(), 1u);
    EXPECT_EQ(SentItems("Remote_DelMsg")[0]["name"].AsString(), "ShowPicture");
    EXPECT_EQ(SentItems("Remote_DelMsg")[0]["id"].AsString(), "ShowPicture" + std::to_string(kOwn));
}

// Behind a proxy, a failed properties request asks for the proxy settings;
// Cancel there ends the program after its message, with its own code.
TEST_F(MeetingWiringWindowTest, CancellingTheProxySettingsAfterFailedPropertiesEndsAfterTheMessage)
{
    m_dialog = ShowMeetingWindow();
    ASSERT_TRUE(WaitForConnect());
    TestMediaClient().SetDesktopProxy(true, "127.0.0.1", "3128");
    QTimer cancel;
    int asked = 0;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<CDialogBase*>(QApplication::activeModalWidget())) {
            ++asked;
            dialog->EndDialog(IDCANCEL);
        }
    });
    cancel.start(20);
    MessageBoxRecorder boxes(IDOK);
    AMFVariant request = AMFVariant::MakeObject();
    request["methodName"] = "GetMeetingProp";
    AMFVariant reply = AMFVariant::MakeObject();
    reply["success"] = false;
    m_dialog->m_Join.OnWebServiceReply(request, reply);
    cancel.stop();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(boxes.Texts().front(), QStringLiteral("Get Meeting Property Failed!"));
    EXPECT_EQ(m_dialog->End(), MeetingEnd::PropertiesFailed);
}

// A guest's questions tab blinks for a question his page shows, never for
// one his page dropped (not pushed to the guests).
TEST_F(MeetingWiringWindowTest, AGuestsQuestionsTabBlinksOnlyForAQuestionItsPageTook)
{
    OpenAdmitted({PeerWithRole(kBob, "Bob")});
    CAnswerQuestDlg* questions = Data().QuestionPage();
    ASSERT_NE(questions, nullptr);
    ASSERT_GE(Data().FindTab(Data().Page(DataPage::QA)), 0);
    ASSERT_NE(Data().CurrentTab(), Data().FindTab(Data().Page(DataPage::QA)));
    ASSERT_FALSE(Data().IsChairman());
    struct Case {
        const char* what;
        const char* flag;
        bool blinks;
    };
    const Case cases[] = {{"not pushed", "22", false}, {"pushed", "21", true}};
    int id = 40;
    for (const Case& c : cases) {
        AMFVariant question = AMFVariant::MakeObject();
        question["id"] = ++id;
        question["question_id"] = 0;
        question["buddy_id"] = kBob;
        question["name"] = "Bob";
        question["message"] = "Why?";
        question["flag"] = c.flag;
        Data().AddReceivedQuestion(question);
        EXPECT_EQ(Data().IsQATabFlashing(), c.blinks) << c.what;
    }
}

// The meeting's properties come before the server admits the participant:
// the questions page learns his id at admission, so a question assigned to
// him is under his "mine" filter and one assigned to another is not.
TEST_F(MeetingWiringWindowTest, TheQuestionsPageKnowsTheLocalParticipantOnceAdmitted)
{
    OpenAdmitted({PeerWithRole(kBob, "Bob")});
    CAnswerQuestDlg* questions = Data().QuestionPage();
    ASSERT_NE(questions, nullptr);
    const std::pair<uint32_t, uint32_t> assigned[] = {{51, kOwn}, {52, kBob}};
    for (const auto& [id, answerer] : assigned) {
        AMFVariant question = AMFVariant::MakeObject();
        question["id"] = id;
        question["question_id"] = 0;
        question["buddy_id"] = std::to_string(answerer);
        question["name"] = "Bob";
        question["message"] = "Who answers?";
        question["flag"] = "21";
        ASSERT_TRUE(questions->AddQuestion(question));
    }
    questions->OnFilter(QABoard::IDC_FILTER_MINE);
    EXPECT_NE(questions->Entry(51), nullptr) << "the question assigned to the local participant";
    EXPECT_EQ(questions->Entry(52), nullptr) << "the question assigned to Bob";
}

} // namespace
