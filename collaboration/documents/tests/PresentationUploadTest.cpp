// A presentation converted on the client and sent page by page to the built
// meetingd: the document's folder holds each slide's page image as a 1280 px
// PNG of that slide's colour, and its picture.

#include "CHttpTransfer.h"
#include "CPptConverter.h"
#include "HttpGetBody.h"
#include "MeetingdProcess.h"
#include "TestParticipant.h"
#include "SampleDocuments.h"
#include "WebServiceSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Returns the one Qt application object of the process. An instance that already exists is reused,
// because Qt allows only one, and the one made here is never deleted, so it outlasts the test.
QCoreApplication* App()
{
    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so both must be
    // static and not locals of a call that returns.
    static int argc = 1;
    static char name[] = "collaboration_documents_upload_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return app;
}

TEST(PresentationUpload, SlidesConvertedHereAreServedAsTheDocumentsPages)
{
    // Must come first: the event loop calls further down need an application object.
    App();
    if (!SampleDocuments::HasProgram(QStringLiteral("soffice")) || !SampleDocuments::HasProgram(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed (scripts/setup)";
    // Declared before meetingd, so it is destroyed after it: the folder that holds the database
    // outlives the object running the server.
    QTemporaryDir folder;
    MeetingdProcess meetingd(folder.filePath(QStringLiteral("meetingd.db")));
    QString said;
    ASSERT_TRUE(meetingd.Start(&said)) << said.toStdString();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(meetingd.HttpPort());
    CHttpTransfer::GetInstance()->SetUploadUrl((base + QStringLiteral("/upload")).toStdString());
    // meetingd stores uploads only for a client with a web session, which its first call opens.
    WebServiceSession session;
    ASSERT_TRUE(session.Valid());
    // The request has the shape of an ordinary client call: an id, a service and method name, and
    // a positional parameter array.
    AMFVariant request;
    request.IsArray(true);
    request["id"] = 0;
    request["serviceName"] = "Config";
    request["methodName"] = "getversion";
    AMFVariant version;
    version.IsArray(true);
    version.PushToArray(AMFVariant(20131204));
    version.PushToArray(AMFVariant(1));
    request["param"] = version;
    ASSERT_TRUE(session.Call(base.toStdString() + "/amfphp/json.php", request, true, WebServiceSession::Options()));
    // The token ties the uploads to the session just opened. The presenter below is given the same
    // one, which links the uploader to a participant of the meeting.
    CHttpTransfer::GetInstance()->SetSessionToken(session.SessionToken());

    // The deck is kept as flat XML and turned into a pptx at run time, so the converter is fed the
    // format the test is about.
    const QString flat = folder.filePath(QStringLiteral("ThreeSlides.fodp"));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TESSALY_SOURCE_DIR") + QStringLiteral("/platform/convert/tests/ThreeSlides.fodp"), flat));
    const QString pptx = SampleDocuments::ConvertWithOffice(flat, QStringLiteral("pptx"));
    ASSERT_FALSE(pptx.isEmpty());

    // Uploads are taken only from a participant of the meeting: that
    // session's media connection joins it.
    TestParticipant presenter(meetingd.RtmpPort(), "1001", "Presenter");
    presenter.SetWebSession(session.SessionToken());
    ASSERT_TRUE(presenter.ConnectAndJoin());

    // These three are captured by reference in the window's handler, so they are declared before
    // the window and outlive it.
    std::string completed;
    bool failed = false;
    int slideMessages = 0;
    CMessageWindow window([&](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
        if (message == WM_PPT_CONVERT_COMPLETE || message == WM_PPT_SLIDE_UPLOADED) {
            // The message carries a heap string that the receiver owns. The unique_ptr frees it
            // for both message kinds, also when only the count matters.
            const std::unique_ptr<std::string> reply(reinterpret_cast<std::string*>(lParam));
            if (message == WM_PPT_CONVERT_COMPLETE)
                completed = reply ? *reply : std::string("none");
            else
                ++slideMessages;
        } else if (message == WM_PPT_CONVERT_FAILED) {
            // A failure carries an AMFVariant instead of a string, so it has to be deleted as that
            // type.
            delete reinterpret_cast<AMFVariant*>(lParam);
            failed = true;
        }
        return 0;
    });
    CPptConverter converter;
    converter.SetNotifyWindow(&window);
    // Answers yes to whatever the converter asks, so no question can hold up an unattended run.
    converter.SetQuestion([] { return true; });
    AMFVariant fields = AMFVariant::MakeObject();
    fields["meetingid"] = AMFVariant("1001");
    fields["sender"] = AMFVariant("Test");
    fields["conversion"] = AMFVariant("1");
    fields["fileOldname"] = AMFVariant("ThreeSlides.pptx");
    ASSERT_TRUE(converter.AddJob(1, pptx, fields));
    QElapsedTimer timer;
    timer.start();
    QElapsedTimer sinceHeartbeat;
    sinceHeartbeat.start();
    // Ends on completion, on failure or after four minutes. Events are pumped here because the
    // test has no running event loop of its own. A completion without text is stored as "none", so
    // it also ends the wait and then fails the piece count below.
    while (completed.empty() && !failed && timer.elapsed() < 240000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
        // The presenter's client beats as a real one does while the slides
        // convert, which can take longer than meetingd waits for a silent one.
        if (sinceHeartbeat.elapsed() > 10000) {
            presenter.Call("ServerFunc_Heart", CallParameters({}));
            sinceHeartbeat.restart();
        }
    }
    ASSERT_FALSE(failed) << meetingd.Said().toStdString();
    ASSERT_FALSE(completed.empty()) << "no completion";
    // Three slides give six messages, two for each slide on average.
    EXPECT_EQ(slideMessages, 6);
    // The completion text is separated by bars. Piece 0 is used below as the folder in the page
    // addresses, piece 1 is the slide count and piece 4 the original file name.
    const QStringList pieces = QString::fromStdString(completed).split(u'|', Qt::SkipEmptyParts);
    ASSERT_EQ(pieces.size(), 5) << completed;
    EXPECT_EQ(pieces[1], QStringLiteral("3"));
    EXPECT_EQ(pieces[4], QStringLiteral("ThreeSlides.pptx"));
    const char colours[] = {'r', 'g', 'b'};
    for (int slide = 1; slide <= 3; ++slide) {
        const QImage page = QImage::fromData(HttpGetBody(base + u'/' + pieces[0] + QStringLiteral("/%1.png").arg(slide)), "PNG");
        ASSERT_FALSE(page.isNull()) << slide;
        EXPECT_EQ(page.width(), 1280) << slide;
        // Samples the middle of the width at three quarters of the height; a page of 1280 by 720
        // is read at (640, 540). Comparing the strongest channel instead of an exact colour leaves
        // room for small shifts in rendering.
        const QColor colour = page.pixelColor(page.width() / 2, page.height() * 3 / 4);
        const char dominant = colour.red() > colour.green() && colour.red() > colour.blue() ? 'r'
                              : colour.green() > colour.blue()                             ? 'g'
                                                                                           : 'b';
        EXPECT_EQ(dominant, colours[slide - 1]) << slide;
        // The slide's picture lies beside its page image under the same number, as a JPEG.
        EXPECT_FALSE(QImage::fromData(HttpGetBody(base + u'/' + pieces[0] + QStringLiteral("/%1.jpg").arg(slide)), "JPEG").isNull()) << slide;
    }
    converter.Stop();
    CHttpTransfer::DestroyInstance();
}

} // namespace
