// A presentation converted by the meeting window and sent page by page to the
// built meetingd, with two more participants on the client-side connection:
// each of them gets "ClientFunc_PreloadPage" per slide while the pages go up
// and the "docAdd" change once the document is whole, and every page address
// they were given answers a PNG of the right width.

#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipantManager.h"
#include "DocumentController.h"
#include "HttpGetBody.h"
#include "SampleDocuments.h"
#include "TestParticipant.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <memory>
#include <string>

namespace {

// What one peer received of the presentation: the preloaded pages by slide
// ("<folder>/<n>.png"), and the docAdd change.
struct Received {
    std::map<int, std::string> preloaded;
    AMFVariant docAdd;
    std::chrono::steady_clock::time_point lastBeat;
    std::set<std::string> names;
};

// Takes every invoke the peer has waiting, without blocking the window's loop for long.
void Drain(TestParticipant& peer, Received& received)
{
    // The conversion outlasts the server's silence time-out: beat as a client does.
    const auto now = std::chrono::steady_clock::now();
    if (now - received.lastBeat > std::chrono::seconds(1)) {
        peer.Call("ServerFunc_Heart", CallParameters({}));
        received.lastBeat = now;
    }
    RtmpCommand invoke;
    while (peer.Connection().ReceiveCommand(invoke, 5) == 1) {
        received.names.insert(invoke.name);
        // After the command object: [sender, page] and [change].
        if (invoke.name == "ClientFunc_PreloadPage" && invoke.arguments.size() == 2) {
            const AMFVariant& page = invoke.arguments[1];
            received.preloaded[page["m_curPageNum"].AsInt()] = page["m_NewFileName"].AsString();
        } else if (invoke.name == "ClientFunc_SharpsChange" && invoke.arguments.size() == 1
                   && invoke.arguments[0]["eventType"].AsString() == "docAdd") {
            received.docAdd = invoke.arguments[0];
        }
    }
}

class PresentationPagesEndToEndTest : public ProxyWindowTest
{
};

TEST_F(PresentationPagesEndToEndTest, PreloadsAndTheDocumentReachTheOthersAndEveryPageIsServed)
{
    if (!SampleDocuments::HasProgram(QStringLiteral("soffice")) || !SampleDocuments::HasProgram(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed (scripts/setup)";
    const QString flat = m_meetingd.FilePath(QStringLiteral("ThreeSlides.fodp"));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TESSALY_SOURCE_DIR") + QStringLiteral("/platform/convert/tests/ThreeSlides.fodp"), flat));
    const QString pptx = SampleDocuments::ConvertWithOffice(flat, QStringLiteral("pptx"));
    ASSERT_FALSE(pptx.isEmpty());

    m_dialog = ShowMeetingWindow();
    ASSERT_TRUE(WaitForJoin(*m_dialog));
    const auto port = static_cast<uint16_t>(std::stoi(m_dialog->m_Session.m_Config.m_strMediaServerPort));
    TestParticipant bob(port, "1001", "Bob", 0);
    TestParticipant carl(port, "1001", "Carl", 0);
    ASSERT_TRUE(bob.ConnectAndJoin());
    ASSERT_TRUE(carl.ConnectAndJoin());
    ASSERT_TRUE(WaitUntil([&] {
        return CParticipantManager::GetInstance()->FindUser(bob.Id()) && CParticipantManager::GetInstance()->FindUser(carl.Id());
    })) << "the peers never showed";
    // Uploads go with the web session the configuration call opened.
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Session.m_bConfigReceived; })) << "no configuration";

    // The presenter answers yes: the slides are converted here.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
                if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                    yes->click();
                }
    });
    answer.start(50);
    m_dialog->m_pDocuments->UploadDocumentFile(pptx);

    Received atBob;
    Received atCarl;
    ASSERT_TRUE(WaitUntil([&] {
        Drain(bob, atBob);
        Drain(carl, atCarl);
        return atBob.docAdd.Type() == VT_Object && atCarl.docAdd.Type() == VT_Object && atBob.preloaded.size() == 3
               && atCarl.preloaded.size() == 3;
    }, 240000)) << "Bob has " << atBob.preloaded.size() << " pages, Carl " << atCarl.preloaded.size() << "; Bob got: " << [&] {
        std::string all;
        for (const std::string& name : atBob.names)
            all += name + " ";
        return all;
    }();
    answer.stop();

    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(m_meetingd.HttpPort());
    for (const Received* peer : {&atBob, &atCarl}) {
        const AMFVariant& pages = peer->docAdd["m_PageCount"];
        EXPECT_EQ(pages.Type() == VT_String ? pages.AsString() : std::to_string(pages.AsInt64()), "3");
        const std::string folder = peer->docAdd["m_NewFileName"].AsString();
        EXPECT_FALSE(folder.empty());
        for (int slide = 1; slide <= 3; ++slide) {
            ASSERT_EQ(peer->preloaded.count(slide), 1u) << slide;
            EXPECT_EQ(peer->preloaded.at(slide), folder) << "the preload names the document's folder, slide " << slide;
            int width = 0;
            EXPECT_TRUE(SampleDocuments::IsPng(HttpGetBody(base + QString::fromStdString(folder) + QStringLiteral("/%1.png").arg(slide)), &width))
                << slide;
            EXPECT_EQ(width, 1280) << slide;
        }
    }
}

} // namespace
