// Chat among real clients on meetingd: the meeting window with the real media
// client (libProxy.so) as Ann, and participants made of the client-side RTMP
// connection as the others, who see exactly what goes over the wire, or a
// second real window in a test host process.

#include "CExchangeAreaDlg.h"
#include "CMyRichEditCtrl.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CUserListDlg.h"
#include "CDataDlg.h"
#include "CFiletransferDlg.h"
#include "CHttpTransfer.h"
#include "CTextAreaDlg.h"
#include "HttpFileTransfer.h"
#include "ChatMessageWalker.h"
#include "LanguageTexts.h"
#include "TestHostProcess.h"
#include "TestParticipant.h"
#include "WebServiceCalls.h"
#include "WebServiceSession.h"
#include "WindowTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace {

class MeetingChatEndToEndTest : public ProxyWindowTest
{
protected:
    // Ann's window in the meeting, with Bob present.
    void JoinWithBob(const std::string& meeting, int serial)
    {
        theApp.m_strMeetingAddress = MeetingAddress(m_meetingd.HttpPort(), QString::fromStdString(meeting), 0, serial);
        m_dialog = ShowMeetingWindow();
        ASSERT_TRUE(WaitForJoin(*m_dialog));
        m_ann = theApp.GetLocalUserID();
        const auto port = static_cast<uint16_t>(std::stoi(m_dialog->m_Session.m_Config.m_strMediaServerPort));
        // Bob's client: a web session from its calls, which its media
        // connection names, so that the files he stores are his to announce.
        const std::string web = "http://127.0.0.1:" + std::to_string(m_meetingd.HttpPort()) + "/amfphp/json.php";
        ASSERT_TRUE(m_bobWeb.Call(web, *MakeWebServiceRequest(0, "Config", "GetConfig", AMFVariant(meeting)), false, {}));
        m_bob = std::make_unique<TestParticipant>(port, meeting, "Bob", 0);
        m_bob->SetWebSession(m_bobWeb.SessionToken());
        ASSERT_TRUE(m_bob->ConnectAndJoin());
        ASSERT_TRUE(WaitUntil([&] { return CParticipantManager::GetInstance()->FindUser(m_bob->Id()) != nullptr; }));
    }

    void Type(const char* text)
    {
        m_dialog->m_Panels.m_pExchangeAreaDlg->Pane(m_dialog->m_Panels.m_pExchangeAreaDlg->CurrentPartner())->SendBox()->setPlainText(text);
        m_dialog->m_Panels.m_pExchangeAreaDlg->SendInput();
    }

    // Bob's chat line through the relay, with what his payload claims.
    void BobSays(uint32_t target, const char* text, uint32_t claimedId, const char* claimedName, int type)
    {
        m_bob->Call("ServerFunc_CallClientFunc2",
                    CallParameters({"ClientFunc_ReceiveText", target, false, text, claimedId, claimedName, type, ""}));
    }

    // What Bob received of one line: [sender, message, id, nickname, type, format].
    void ExpectBobGets(const char* text, int type)
    {
        RtmpCommand line;
        ASSERT_TRUE(m_bob->WaitFor("ClientFunc_ReceiveText", line)) << text;
        ASSERT_EQ(line.arguments.size(), 6u);
        EXPECT_EQ(line.arguments[0].AsUInt(), m_ann) << "the server names the sender";
        EXPECT_EQ(line.arguments[1].AsString(), text);
        EXPECT_EQ(line.arguments[2].AsUInt(), m_ann);
        EXPECT_EQ(line.arguments[3].AsString(), "Ann");
        EXPECT_EQ(line.arguments[4].AsInt(), type);
        // The pane's send format, as every sent line carries it.
        EXPECT_EQ(line.arguments[5].AsString().rfind("cbsize=116;dwmask=3758096391;", 0), 0u);
    }

    QStringList Lines(uint32_t pane) const { return m_dialog->m_Panels.m_pExchangeAreaDlg->Lines(pane); }

    // Bob stores a shared file in 1001 as his client's upload does; its id
    // and address, or empty ones when meetingd refused it.
    std::pair<std::string, std::string> BobStores(const QString& name, const QByteArray& bytes)
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        file.close();
        AMFVariant fields = AMFVariant::MakeObject();
        fields["meetingid"] = "1001";
        fields["conversion"] = "0";
        fields["fileOldname"] = name.toStdString();
        HttpFileTransfer::Options withSession;
        withSession.cookie = std::string(WebServiceSession::kSessionCookieName) + "=" + m_bobWeb.SessionToken();
        std::string reply;
        if (!HttpFileTransfer::Upload("http://127.0.0.1:" + std::to_string(m_meetingd.HttpPort()) + "/upload",
                                      file.fileName().toStdString(), fields, withSession, {}, reply))
            return {};
        // "<address>|<id>|...", the address without its leading slash.
        const size_t end = reply.find('|');
        if (end == std::string::npos)
            return {};
        return {reply.substr(end + 1, reply.find('|', end + 1) - end - 1), "/" + reply.substr(0, end)};
    }

    // Bob announces a shared file to everybody; the row it makes on Ann's page.
    int BobShares(const char* id, const char* name, const char* size, const std::string& url)
    {
        AMFVariant file = AMFVariant::MakeObject();
        file["m_FileID"] = id;
        file["m_FileName"] = name;
        file["m_FileSize"] = size;
        file["m_Sender"] = "Bob";
        file["m_FileUrl"] = url;
        file["m_FileType"] = "bin";
        m_bob->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_AddNewFile", 0u, file}));
        const CFiletransferDlg* page = m_dialog->m_Panels.m_pDataDlg->FilePage();
        const uint32_t fileId = static_cast<uint32_t>(std::stoul(id));
        int row = -1;
        WaitUntil([&] {
            for (size_t i = 0; i < page->Downloads().size(); ++i)
                if (page->Downloads()[i].fileId == fileId)
                    row = static_cast<int>(i);
            return row >= 0;
        });
        return row;
    }

    WebServiceSession m_bobWeb;
    std::unique_ptr<TestParticipant> m_bob;
    uint32_t m_ann = 0;
};

TEST_F(MeetingChatEndToEndTest, PublicAndPrivateLinesBothWaysWithOneEchoAndTheRealSender)
{
    JoinWithBob("1001", 52013);
    const uint32_t bob = m_bob->Id();

    Type("hello all");
    ExpectBobGets("hello all", 0);
    BobSays(0, "hi Ann", bob, "Bob", 0);
    ASSERT_TRUE(WaitUntil([&] { return Lines(0).contains(QStringLiteral("Bob: hi Ann")); }));
    EXPECT_EQ(Lines(0).count(QStringLiteral("Ann: hello all")), 1) << "one local echo, nothing back from the server";

    // Private, from the user list's command.
    m_dialog->m_Panels.m_pUserListDlg->m_sigPrivateChat.Emit(static_cast<int>(bob));
    EXPECT_EQ(m_dialog->m_Panels.m_pExchangeAreaDlg->CurrentPartner(), bob);
    Type("psst");
    ExpectBobGets("psst", 2);
    // Bob's answer claims to come from someone else: the server's word holds.
    BobSays(m_ann, "back", 424242, "Mallory", 2);
    ASSERT_TRUE(WaitUntil([&] { return Lines(bob).size() == 2; }));
    EXPECT_EQ(Lines(bob), QStringList({"Ann: psst", "Bob: back"}));
    EXPECT_TRUE(Lines(424242).isEmpty());

    // Feedback.
    m_bob->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_FeedBack", 0u, "ok"}));
    ASSERT_TRUE(WaitUntil([&] {
        return CParticipantManager::GetInstance()->FindUser(bob)->GetFeedBack() == QStringLiteral("(ok)");
    }));
}

TEST_F(MeetingChatEndToEndTest, InAMeetingOfProductTypeOneAPublicLineReachesEverybodyOnce)
{
    JoinWithBob("1002", 52014);
    ASSERT_EQ(theApp.m_nProductType, 1);
    Type("live line");
    ExpectBobGets("live line", 0);
    ASSERT_TRUE(WaitUntil([&] { return Lines(0).contains(QStringLiteral("Ann: live line")); }))
        << "the server sends the line back to its sender";
    // Bob's line comes after Ann's on the same connection: once it is here,
    // any second copy of Ann's would be too.
    BobSays(0xFFFFFFFD, "after", m_bob->Id(), "Bob", 0);
    ASSERT_TRUE(WaitUntil([&] { return Lines(0).contains(QStringLiteral("Bob: after")); }));
    EXPECT_EQ(Lines(0).count(QStringLiteral("Ann: live line")), 1);
    RtmpCommand own;
    EXPECT_TRUE(m_bob->WaitFor("ClientFunc_ReceiveText", own)) << "Bob gets his own line back too";
}

TEST_F(MeetingChatEndToEndTest, TwoWindowsChatAndTheChairmanGetsTheOthersQuestion)
{
    JoinWithBob("1001", 52013);
    m_bob.reset();
    QString password = QStringLiteral("chair123");
    m_dialog->RequestChairman(password);
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Session.m_nChairmanID == m_ann; })) << "the chair never came";

    TestHostProcess bea(QStringLiteral("ivra://127.0.0.1:%1/1001/Bea/0/0/46/1/52013/").arg(m_meetingd.HttpPort()),
                        m_meetingd.FilePath(QStringLiteral("bea")));
    auto beaState = [&](const char* key) { return bea.Last(QStringLiteral("state")).value(QLatin1String(key)); };
    ASSERT_TRUE(WaitUntil([&] { return beaState("rows").toInt() == 2 && beaState("chairmanID").toInt() == int(m_ann); },
                          60000))
        << bea.Transcript().toStdString();
    uint32_t beaId = 0;
    ASSERT_TRUE(WaitUntil([&] {
        beaId = static_cast<uint32_t>(beaState("id").toDouble());
        return beaId != 0 && CParticipantManager::GetInstance()->FindUser(beaId) != nullptr;
    }));

    // Bea types a line into her chat area; Ann types one back.
    bea.Send(R"({"step": "fill", "panel": "exchange", "id": 1008, "text": "hello from Bea"})");
    bea.Send(R"({"step": "press", "panel": "exchange", "id": 1040})");
    ASSERT_TRUE(WaitUntil([&] { return Lines(0).contains(QStringLiteral("Bea: hello from Bea")); }))
        << bea.Transcript().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return beaState("lastChat").toString() == QStringLiteral("Bea: hello from Bea"); }))
        << "Bea's own echo";
    Type("hi Bea");
    ASSERT_TRUE(WaitUntil([&] { return beaState("lastChat").toString() == QStringLiteral("Ann: hi Bea"); }))
        << bea.Transcript().toStdString();

    // Bea asks (an empty question first, which goes nowhere): the chairman's data area gets hers.
    bea.Send(R"({"step": "ask", "text": ""})");
    bea.Send(R"({"step": "ask", "text": "When is the break?"})");
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Panels.m_pDataDlg->Questions().MapSize() >= 1; }, 30000))
        << bea.Transcript().toStdString();
    const AMFVariant question = m_dialog->m_Panels.m_pDataDlg->Questions()[0u];
    EXPECT_EQ(question["message"].AsString(), "When is the break?");
    EXPECT_EQ(question["name"].AsString(), "Bea");
    EXPECT_EQ(question["flag"].AsString(), "22");
    EXPECT_NE(question["id"].AsString(), "") << "the stored question, with its id";
    ASSERT_TRUE(WaitUntil([&] { return beaState("questions").toInt() >= 1; })) << "Bea's own page";
    EXPECT_EQ(m_dialog->m_Panels.m_pDataDlg->Questions().MapSize(), 1u) << "the empty question was never stored or sent";
}

// Shared files on Ann's page: a peer's announcement lists one; a third
// participant's withdrawal leaves it (meetingd does not even relay it); its
// announcer's withdrawal takes it away.
TEST_F(MeetingChatEndToEndTest, ASharedFileGoesOnlyAtItsAnnouncersWord)
{
    JoinWithBob("1001", 52013);
    const auto port = static_cast<uint16_t>(std::stoi(m_dialog->m_Session.m_Config.m_strMediaServerPort));
    TestParticipant carl(port, "1001", "Carl", 0);
    ASSERT_TRUE(carl.ConnectAndJoin());
    ASSERT_TRUE(WaitUntil([&] { return CParticipantManager::GetInstance()->FindUser(carl.Id()) != nullptr; }));
    const auto [storedId, storedUrl] = BobStores(QStringLiteral("plan.pdf"), QByteArray(12 * 1024, 'p'));
    ASSERT_FALSE(storedId.empty()) << "meetingd did not store Bob's file";
    const uint32_t fileId = static_cast<uint32_t>(std::stoul(storedId));
    AMFVariant file = AMFVariant::MakeObject();
    file["m_FileID"] = storedId;
    file["m_FileName"] = "plan.pdf";
    file["m_FileSize"] = "12K";
    file["m_Sender"] = "Bob";
    file["m_FileUrl"] = storedUrl;
    file["m_FileType"] = "pdf";
    const CFiletransferDlg* page = m_dialog->m_Panels.m_pDataDlg->FilePage();
    ASSERT_NE(page, nullptr);
    auto listed = [&] {
        for (const SharedFileRow& row : page->Downloads())
            if (row.fileId == fileId)
                return true;
        return false;
    };
    m_bob->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_AddNewFile", 0u, file}));
    ASSERT_TRUE(WaitUntil(listed));
    EXPECT_EQ(page->Downloads().back().fileSize, 12u * 1024u);
    EXPECT_EQ(page->Downloads().back().sender, QStringLiteral("Bob"));

    carl.Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_DelNewFile", 0u, file}));
    EXPECT_FALSE(WaitUntil([&] { return !listed(); }, 1000)) << "Carl withdrew Bob's file";
    m_bob->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_DelNewFile", 0u, file}));
    EXPECT_TRUE(WaitUntil([&] { return !listed(); })) << "Bob could not withdraw his file";
}

// The chairman's broadcasts through meetingd: a system broadcast kept for
// later joiners reaches one who joins afterwards, one without the check box
// only those present; a text-broadcast line is published on the bus.
TEST_F(MeetingChatEndToEndTest, AKeptSystemBroadcastReachesALaterJoinerAndAPassingOneDoesNot)
{
    JoinWithBob("1001", 52013);
    QString password = QStringLiteral("chair123");
    m_dialog->RequestChairman(password);
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Session.m_nChairmanID == m_ann; })) << "the chair never came";

    m_dialog->m_Door.SystemBroadcast("kept notice", true);
    m_dialog->m_Door.SystemBroadcast("passing notice", false);
    m_dialog->m_Door.WordBroadcast("a word to all");
    RtmpCommand passing;
    ASSERT_TRUE(m_bob->WaitFor("ClientFunc_SystemBroadCast", passing));
    ASSERT_GE(passing.arguments.size(), 2u);
    EXPECT_EQ(passing.arguments[0].AsUInt(), m_ann) << "the server names the sender";
    EXPECT_EQ(passing.arguments[1].AsString(), "passing notice");
    std::map<std::string, std::string> published;
    RtmpCommand item;
    while (published.size() < 2 && m_bob->WaitFor("Remote_PubMsg", item, 5000))
        published[item.arguments[0]["name"].AsString()] = item.arguments[0]["body"].AsString();
    EXPECT_EQ(published["SystemBroadCast"], "kept notice");
    EXPECT_EQ(published["WordBroadCast"], "a word to all");

    const auto port = static_cast<uint16_t>(std::stoi(m_dialog->m_Session.m_Config.m_strMediaServerPort));
    TestParticipant dave(port, "1001", "Dave", 0);
    ASSERT_TRUE(dave.ConnectAndJoin());
    // The replay holds the kept items by id.
    const std::string replay = dave.MsgList().ToString();
    EXPECT_NE(replay.find("\"SystemBroadCast\""), std::string::npos) << replay;
    EXPECT_NE(replay.find("kept notice"), std::string::npos) << replay;
    EXPECT_EQ(replay.find("passing notice"), std::string::npos) << replay;
    EXPECT_FALSE(dave.Receives("ClientFunc_SystemBroadCast", 1000)) << "a passing broadcast reached a later joiner";
}

// A peer's placeholder shows the picture the local table holds for its
// number; one the table lacks shows nothing.
TEST_F(MeetingChatEndToEndTest, APeersPlaceholderShowsThePictureTheTableHolds)
{
    ASSERT_TRUE(CMeetingApp::RegisterComServer(QStringLiteral("libFerlo.so"), qEnvironmentVariable("TESSALY_BIN_DIR")));
    QImage image(12, 10, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString picture = m_meetingd.FilePath(QStringLiteral("7.png"));
    ASSERT_TRUE(image.save(picture));
    theApp.m_mapPictures = {{7, picture}};
    JoinWithBob("1001", 52013);
    const std::string line =
        "look " + ChatMessageWalker::Placeholder(7).toStdString() + " and " + ChatMessageWalker::Placeholder(8).toStdString();
    BobSays(0, line.c_str(), m_bob->Id(), "Bob", 0);
    ASSERT_TRUE(WaitUntil([&] {
        const QStringList lines = Lines(0);
        return std::any_of(lines.begin(), lines.end(), [](const QString& shown) { return shown.startsWith(QStringLiteral("Bob: look")); });
    }));
    const CMyRichEditCtrl* box = m_dialog->m_Panels.m_pExchangeAreaDlg->Pane(0)->ReceiveBox();
    EXPECT_EQ(box->ObjectValues(), std::vector<uint32_t>{7});
    EXPECT_TRUE(box->GetText().contains(QStringLiteral("look ") + QChar(u' ') + QStringLiteral(" and \r\n")))
        << box->GetText().toStdString();
    theApp.m_mapPictures.clear();
}

// A download from a server that does not answer fails on its row, and the
// same row downloads the file once the server is back.
TEST_F(MeetingChatEndToEndTest, ADownloadFromAStoppedServerFailsOnItsRowAndCanBeRetried)
{
    JoinWithBob("1001", 52013);
    QByteArray bytes;
    for (int i = 0; i < 30000; ++i)
        bytes.append(static_cast<char>((i * 7) & 0xFF));
    const auto [id, url] = BobStores(QStringLiteral("plan.bin"), bytes);
    ASSERT_FALSE(id.empty()) << "meetingd did not store Bob's file";
    const int row = BobShares(id.c_str(), "plan.bin", "30000", url);
    ASSERT_GE(row, 0);
    CFiletransferDlg* page = m_dialog->m_Panels.m_pDataDlg->FilePage();
    const QString saved = m_meetingd.FilePath(QStringLiteral("saved.bin"));
    page->Hooks().chooseSavePath = [saved](const QString&) { return saved; };
    auto progress = [&] { return page->CellText(CFiletransferDlg::IDC_DOWNLOAD_LIST, row, CFiletransferDlg::DownProgress); };

    // A port nobody listens on stands for the stopped server.
    quint16 deadPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        deadPort = probe.serverPort();
    }
    CHttpTransfer::GetInstance()->SetDownloadBaseUrl("http://127.0.0.1:" + std::to_string(deadPort));
    page->Download(row);
    ASSERT_TRUE(WaitUntil([&] { return progress() == g_strFileTransferFailed; })) << progress().toStdString();
    EXPECT_FALSE(QFileInfo::exists(saved));

    CHttpTransfer::GetInstance()->SetDownloadBaseUrl(m_dialog->m_Session.m_Config.DownloadBase());
    MessageBoxRecorder boxes(IDOK);
    page->Download(row);
    EXPECT_TRUE(boxes.Texts().isEmpty()) << "the failed row was not free again";
    ASSERT_TRUE(WaitUntil([&] {
        QFile file(saved);
        return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
    })) << progress().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return progress() == g_fileTransfer_downloadcomplete.trimmed(); })) << progress().toStdString();
}

// A peer's file address outside this meeting's upload folder is refused
// with a message; nothing is fetched or written.
TEST_F(MeetingChatEndToEndTest, AHostileFileAddressIsRefused)
{
    JoinWithBob("1001", 52013);
    ASSERT_TRUE(QDir().mkpath(m_meetingd.FilePath(QStringLiteral("meetingd-data/uploads/1002"))));
    CFiletransferDlg* page = m_dialog->m_Panels.m_pDataDlg->FilePage();
    const QString saved = m_meetingd.FilePath(QStringLiteral("hostile.bin"));
    int asked = 0;
    page->Hooks().chooseSavePath = [&](const QString&) {
        ++asked;
        return saved;
    };
    const std::string port = std::to_string(m_meetingd.HttpPort());
    const std::string addresses[] = {
        "/uploads/1001/../../meetingd.db",
        "/uploads/1001/..%2F..%2Fmeetingd.db",
        "/uploads/1002/other.bin",
        "/uploads/1001/sub/a.bin",
        "http://127.0.0.1:" + port + "/uploads/1001/a.bin",
        "//evil.example/uploads/1001/a.bin",
        "/uploads/1001/a.bin?x=1",
        "/uploads/1001/",
    };
    for (const std::string& address : addresses) {
        // A file Bob stored, announced with an address of his making.
        const std::string id = BobStores(QStringLiteral("a.bin"), "a").first;
        ASSERT_FALSE(id.empty()) << "meetingd did not store Bob's file";
        const int row = BobShares(id.c_str(), "a.bin", "1K", address);
        ASSERT_GE(row, 0) << address;
        MessageBoxRecorder boxes(IDOK);
        page->Download(row);
        EXPECT_EQ(boxes.Texts(), QStringList{g_strFileTransferBadAddress}) << address;
    }
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(QFileInfo::exists(saved));
}

} // namespace
