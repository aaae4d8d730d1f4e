/*
 * Drives a DocumentController through uploads, server replies and presentation conversion with no
 * server behind it. The fixture hands the controller callbacks that turn its actions into text
 * lines in m_log, and the tests compare those lines, mostly with their order. A document starts
 * with UploadDocumentFile, its id is read back from the logged line, and OnUploadFinishedMsg then
 * feeds in a reply whose pieces end in '|'. Shared files and pictures skip the first step: their
 * transfers go straight into theApp, which tests and controller share. The last test runs the real
 * CPptConverter, which answers from a worker thread through a message window.
 */
#include "DocumentController.h"

#include "CMeetingApp.h"
#include "CPptConverter.h"
#include "LanguageTexts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <set>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Everything the controller did, one line per action, in order.
class DocumentControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // directory.
        ASSERT_TRUE(m_dir.isValid());
        // The texts are globals, set again before each test. Each one used here is distinct, so a
        // log line shows which text the controller picked.
        g_fileTransfer_file_unFit = "unfit";
        g_strFileTooLarge = "too large";
        g_strUploadFailedNamed = "\"%1\" could not be uploaded.";
        g_strUploadRefusedAsDamaged = "\"%1\" was not uploaded: the server found the file damaged, or not of the kind its name says.";
        g_PM_label_upload_failed = "upload failed";
        g_PM_label_convert_complete = "converted";
        g_PM_label_convert_act = "converting";
        // The angle brackets make the two labels easy to tell from the page numbers put between
        // them.
        g_PM_label_convert_Progress = "<Progress>";
        g_PM_label_convert_Page = "<Page>";
    }

    // Builds callbacks that write to this fixture through the captured this, so a controller must
    // not outlive the test. uploadStopped and withdrawStoppedFile keep their defaults; the test of
    // stopped uploads sets them itself.
    DocumentController::Actions Record()
    {
        DocumentController::Actions a;
        a.askForFile = [this](const QString&, const QString&) { return m_chosen; };
        a.messageBox = [this](const QString& text, const QString& caption) { Log("message " + text + " / " + caption); };
        a.setStatusText = [this](const QString& text) { Log("status " + text); };
        a.showUploadProgress = [this](int id) { Log(QStringLiteral("bottom progress %1").arg(id)); };
        a.updateFileProgress = [this](int id) { Log(QStringLiteral("file progress %1").arg(id)); };
        a.fileUploaded = [this](int id, const AMFVariant& file) { Log(QStringLiteral("file page %1 ").arg(id) + Text(file["m_FileUrl"])); };
        // Kept as a flag and not logged, so the exact log comparisons leave it out and tests check
        // m_uploading on its own.
        a.setUploadingDoc = [this](bool on) { m_uploading = on; };
        // Logs the file name on disk and the fileOldname field separately, because the two can
        // differ: Talk|Deck.PPTX goes up under the name Talk_Deck.PPTX.
        a.postUpload = [this](int id, const QString& path, const AMFVariant& fields) {
            Log(QStringLiteral("post %1 ").arg(id) + QFileInfo(path).fileName() + " conversion " + Text(fields["conversion"])
                + " name " + Text(fields["fileOldname"]));
            return true;
        };
        a.queuePresentation = [this](int id, const QString& path, const AMFVariant&) {
            Log(QStringLiteral("convert %1 ").arg(id) + QFileInfo(path).fileName());
        };
        a.addDocument = [this](const AMFVariant& d) { Log("list " + Text(d["m_DocName"])); };
        // The whiteboard's arguments come as an array with the document as its first element,
        // hence the index 0u.
        a.callWhiteboard = [this](const std::string& f, const AMFVariant& arg) {
            Log("whiteboard " + QString::fromStdString(f) + " " + Text(arg[0u]["m_DocName"]));
        };
        a.setWhiteboardTabTitle = [this](const QString& t) { Log("tab " + t); };
        a.sendWhiteboardChange = [this](const AMFVariant& d) { Log("WBChange " + Text(d["eventType"]) + " " + Text(d["m_DocName"])); };
        a.publishShowPage = [this](const AMFVariant& body) {
            Log(QStringLiteral("ShowPage %1 %2").arg(body["m_FileID"].AsInt()).arg(body["m_curPageNum"].AsInt()));
        };
        a.offerFile = [this](uint32_t target, const AMFVariant& f) { Log(QStringLiteral("AddNewFile %1 ").arg(target) + Text(f["m_FileName"])); };
        a.showPicture = [this](const AMFVariant& p) { Log("picture " + Text(p["m_FileUrl"])); };
        a.preloadSlide = [this](int slide, const std::string&) { Log(QStringLiteral("slide %1").arg(slide)); };
        // Reads m_controls at the time of the call, so a test can change the role without building
        // new callbacks.
        a.controlsDataArea = [this] { return m_controls; };
        a.localNameUtf8 = [] { return std::string("Test"); };
        a.meetingId = [] { return std::string("1001"); };
        return a;
    }

    static QString Text(const AMFVariant& v) { return QString::fromStdString(v.AsString()); }
    void Log(const QString& line) { m_log.push_back(line.toStdString()); }

    // Creates a file of the given size in the test's directory and returns its path. Opening with
    // WriteOnly truncates, so the same name can be used again in a loop, and the file is closed
    // when the function returns.
    QString File(const QString& name, qint64 size)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(size)); // sparse: sizes, not bytes, matter here
        return path;
    }

    // Removes itself and the files in it when the fixture is destroyed after each test.
    QTemporaryDir m_dir;
    QString m_chosen;
    bool m_controls = true;
    bool m_uploading = false;
    std::vector<std::string> m_log;
};



TEST_F(DocumentControllerTest, SizesDecideBeforeAnythingGoesUp)
{
    DocumentController controller(Record());
    struct Case {
        const char* name;
        qint64 size;
        bool posted;
    };
    // The limit is 50 * 1024 * 1024 = 52428800 bytes and is itself allowed; one byte more is
    // refused, and so is an empty file.
    const Case cases[] = {
        {"empty.pdf", 0, false},
        {"exact.pdf", 52428800, true},
        {"over.pdf", 52428801, false},
    };
    for (const Case& c : cases) {
        m_log.clear();
        // exact.pdf is posted and gets no reply, so the flag stays true after it. Without this
        // reset over.pdf would seem to have taken the upload right.
        m_uploading = false;
        controller.UploadDocumentFile(File(c.name, c.size));
        // rfind with position 0 matches only at the start of the line, so this asks whether the
        // first action was a post.
        const bool posted = !m_log.empty() && m_log[0].rfind("post ", 0) == 0;
        EXPECT_EQ(posted, c.posted) << c.name;
        EXPECT_EQ(m_uploading, c.posted) << c.name << ": a refused upload leaves the upload right as it was";
    }
    // The log is cleared for each case, so what is left here belongs to over.pdf alone.
    EXPECT_EQ(m_log, (Lines{"message too large / ", "status upload failed"})) << "over the limit: refused, then the failure";
}

TEST_F(DocumentControllerTest, PresentationsGoToTheQueueWhichHandsThemBackWhole)
{
    DocumentController controller(Record());
    // Only the last extension counts: deck.pptx.bak is posted as an ordinary file, while Deck.PPTX
    // below goes to the queue in spite of its capitals.
    controller.UploadDocumentFile(File("deck.pptx.bak", 10));
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_NE(m_log[0].find("post "), std::string::npos);
    m_log.clear();

    controller.UploadDocumentFile(File("Deck.PPTX", 10));
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_NE(m_log[0].find("convert "), std::string::npos);
    EXPECT_TRUE(controller.IsConverting());
    // "convert " has 8 characters, so the id starts at index 8, and stoi stops at the space after
    // it.
    const int job = std::stoi(m_log[0].substr(8));
    m_log.clear();

    // The queue cannot convert here: the presentation goes up and meetingd converts it.
    AMFVariant record = AMFVariant::MakeObject();
    // The record carries the path and the form fields, which is all the controller needs to post
    // the presentation without asking again.
    record["path"] = AMFVariant(m_dir.filePath("Deck.PPTX").toStdString());
    record["fields"]["conversion"] = AMFVariant("1");
    record["fields"]["fileOldname"] = AMFVariant("Deck.PPTX");
    // The record is a local here, so the controller may only borrow the pointer and must not
    // delete it.
    controller.OnPptConvertFailedMsg(job, &record);
    EXPECT_FALSE(controller.IsConverting());
    // The post keeps the job's id, so the upload goes on under the number the queue was given.
    EXPECT_EQ(m_log, (Lines{"post " + std::to_string(job) + " Deck.PPTX conversion 1 name Deck.PPTX"}));
}

TEST_F(DocumentControllerTest, AFinishedDocumentIsShownByItsControllerAndPreloadedByOthers)
{
    for (bool controls : {true, false}) {
        m_controls = controls;
        m_log.clear();
        DocumentController controller(Record());
        controller.UploadDocumentFile(File("paper.pdf", 100));
        const int id = std::stoi(m_log[0].substr(5));
        m_log.clear();
        // The third piece, 7, is the file id that ShowPage publishes below, and the fifth is the
        // document's name.
        controller.OnUploadFinishedMsg("uploads/1001/doc7|3|7|0|paper.pdf|", id);
        const Lines shown{"bottom progress " + std::to_string(id), "status converted", "list paper.pdf", "WBChange docAdd paper.pdf",
            "whiteboard ShowPage paper.pdf", "tab paper.pdf", "ShowPage 7 1"};
        // Without control the document is still listed and announced, but the whiteboard only
        // preloads it: no tab title is set and no page is published to the others.
        const Lines preloaded{"bottom progress " + std::to_string(id), "status converted", "list paper.pdf", "WBChange docAdd paper.pdf",
            "whiteboard PreloadDoc paper.pdf"};
        EXPECT_EQ(m_log, controls ? shown : preloaded);
        EXPECT_FALSE(m_uploading);
        // The transfer must leave theApp once its reply is handled, whichever role the user has.
        EXPECT_EQ(theApp.FindTransfer(id), nullptr);
    }
}

TEST_F(DocumentControllerTest, FailedAndMalformedRepliesBuildNothingAndFreeTheUpload)
{
    struct Case {
        const char* reply;
        Lines log;
    };
    // A first piece of exactly "false" means failure, and the code 422 after the name selects the
    // text about a damaged file; 503 or no code gives the general one. Four pieces are too few for
    // a document, so the raw reply is shown. falsework.docx merely begins with "false" and must go
    // through as a success.
    const Case cases[] = {
        {"false|paper.pdf|", {"status upload failed", "message \"paper.pdf\" could not be uploaded. / upload failed"}},
        {"false|paper.pdf|503|", {"status upload failed", "message \"paper.pdf\" could not be uploaded. / upload failed"}},
        {"false|paper.pdf|422|", {"status upload failed",
            "message \"paper.pdf\" was not uploaded: the server found the file damaged, or not of the kind its name says. / upload failed"}},
        {"a|1|2|paper.pdf|", {"message a|1|2|paper.pdf| / upload failed", "status upload failed"}},
        {"falsework.docx|1|9|0|falsework.docx|", {"status converted", "list falsework.docx", "WBChange docAdd falsework.docx",
            "whiteboard ShowPage falsework.docx", "tab falsework.docx", "ShowPage 9 1"}},
    };
    DocumentController controller(Record());
    for (const Case& c : cases) {
        m_log.clear();
        controller.UploadDocumentFile(File("paper.pdf", 100));
        EXPECT_TRUE(m_uploading);
        // "post " has 5 characters, so the id starts at index 5.
        const int id = std::stoi(m_log[0].substr(5));
        m_log.clear();
        controller.OnUploadFinishedMsg(c.reply, id);
        m_log.erase(m_log.begin()); // the bottom bar's last progress
        EXPECT_EQ(m_log, c.log) << c.reply;
        EXPECT_FALSE(m_uploading) << c.reply << ": the next upload may start";
    }
}

TEST_F(DocumentControllerTest, SharedFilesAreOfferedToTheirReceiversAndPicturesAnnounced)
{
    DocumentController controller(Record());
    const int some = theApp.NextTransferID();
    // The fourth argument tells a shared file, 1, from a picture, 2. With the flag after it false,
    // the file is offered once to each entry of m_vecReceivers, in their order.
    theApp.AddTransfer(some, "/tmp/x/report.bin", 1234, 1, false, 2)->m_vecReceivers = {5, 9};
    controller.OnUploadFinishedMsg("uploads/1001/ab_report.bin|17|report.bin|", some);
    EXPECT_EQ(m_log, (Lines{"file progress " + std::to_string(some), "file page " + std::to_string(some) + " /uploads/1001/ab_report.bin",
        "AddNewFile 5 report.bin", "AddNewFile 9 report.bin"}));

    m_log.clear();
    const int all = theApp.NextTransferID();
    theApp.AddTransfer(all, "/tmp/x/report.bin", 1234, 1, true, 0);
    controller.OnUploadFinishedMsg("uploads/1001/ab_report.bin|", all);
    // The progress is still reported, but with no id and name in the reply there is nothing to
    // offer.
    EXPECT_EQ(m_log, (Lines{"file progress " + std::to_string(all), "status upload failed"})) << "two pieces build no file";

    m_log.clear();
    const int picture = theApp.NextTransferID();
    theApp.AddTransfer(picture, "/tmp/x/me.png", 10, 2, true, 0);
    controller.OnUploadFinishedMsg("uploads/1001/cd_me.png|4|me.png|", picture);
    // A picture is only announced, with a slash put before the server's path; it gets no progress
    // line and no AddNewFile.
    EXPECT_EQ(m_log, (Lines{"picture /uploads/1001/cd_me.png"}));
}

TEST_F(DocumentControllerTest, AnUploadStoppedAfterItsLastByteIsWithdrawnNotOffered)
{
    // The sharer deleted the row while the upload ran; the worker had sent
    // everything by then, so the server's reply still comes.
    std::set<int> stopped;
    DocumentController::Actions actions = Record();
    // Erasing while answering makes the stop count once: a second question about the same id gets
    // false.
    actions.uploadStopped = [&stopped](int id) { return stopped.erase(id) > 0; };
    actions.withdrawStoppedFile = [this](const AMFVariant& f) { Log("withdraw " + Text(f["m_FileID"]) + " " + Text(f["m_FileName"])); };
    DocumentController controller(std::move(actions));
    const int id = theApp.NextTransferID();
    theApp.AddTransfer(id, "/tmp/x/report.bin", 1234, 1, true, 0);
    stopped.insert(id);
    controller.OnUploadFinishedMsg("uploads/1001/ab_report.bin|17|report.bin|", id);
    // Neither the file page nor AddNewFile may appear. The withdrawal needs the id 17, which is
    // known only from the reply.
    EXPECT_EQ(m_log, (Lines{"file progress " + std::to_string(id), "withdraw 17 report.bin"}));

    // One that was not stopped is offered as before.
    m_log.clear();
    const int kept = theApp.NextTransferID();
    theApp.AddTransfer(kept, "/tmp/x/report.bin", 1234, 1, true, 0);
    controller.OnUploadFinishedMsg("uploads/1001/ab_report.bin|18|report.bin|", kept);
    // A file shared with everyone is offered once, to target 0.
    EXPECT_EQ(m_log, (Lines{"file progress " + std::to_string(kept), "file page " + std::to_string(kept) + " /uploads/1001/ab_report.bin",
        "AddNewFile 0 report.bin"}));
}

TEST_F(DocumentControllerTest, ConversionProgressShowsInTheBottomBar)
{
    DocumentController controller(Record());
    // The page being converted sits in the high 16 bits and the total in the low ones: (3 << 16) |
    // 10 reads as 3/10. A plain 10 has page 0, so only the general converting text is shown.
    controller.OnPptConvertProgressMsg(1, (3 << 16) | 10);
    controller.OnPptConvertProgressMsg(1, 10);
    EXPECT_EQ(m_log, (Lines{"status <Progress> 3/10 <Page>", "status converting"}));
    EXPECT_EQ(DocumentController::FileFilter().count(u'|'), 9);
    EXPECT_TRUE(DocumentController::FileFilter().endsWith(QStringLiteral(" *.flv;*.mp4 ||")));
}

// A presentation the queue does not convert (nobody answers its question
// here) comes back as "failed" with the job's record, and the window uploads
// the presentation whole.
TEST_F(DocumentControllerTest, AQueuedPresentationComesBackAndGoesUpWhole)
{
    // Qt keeps references to argc and argv for the application's whole life, so they are static
    // like the application itself, which is made only if none exists yet.
    static int argc = 1;
    static char name[] = "meeting_window_documents_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;

    // Drops a converter left from earlier, so the next call meets one that has no window to report
    // to and must refuse the job.
    CPptConverter::DestroyInstance();
    EXPECT_FALSE(CPptConverter::GetInstance()->AddJob(1, "/tmp/x/a.ppt", AMFVariant())) << "no window to report to";

    // The window's callback needs the controller, and the controller's callback needs the window.
    // The pointer breaks the circle: it is filled in before the upload that can cause the first
    // message.
    DocumentController* controller = nullptr;
    CMessageWindow window([&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_PPT_CONVERT_FAILED) {
            // The message hands over ownership of the record, so the receiver frees it once the
            // controller has borrowed it.
            const std::unique_ptr<AMFVariant> record(reinterpret_cast<AMFVariant*>(lParam));
            controller->OnPptConvertFailedMsg(static_cast<int>(wParam), record.get());
        }
        return 0;
    });
    DocumentController::Actions actions = Record();
    actions.queuePresentation = [&](int job, const QString& path, const AMFVariant& fields) {
        CPptConverter::GetInstance()->SetNotifyWindow(&window);
        EXPECT_TRUE(CPptConverter::GetInstance()->AddJob(job, path, fields));
    };
    DocumentController documents(std::move(actions));
    controller = &documents;
    documents.UploadDocumentFile(File("Talk|Deck.PPTX", 10));
    EXPECT_TRUE(m_log.empty()) << "nothing goes up before the queue answers";
    // The queue answers from its worker thread.
    for (int i = 0; i < 500 && m_log.empty(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    ASSERT_EQ(m_log.size(), 1u);
    // The path keeps its bar, but the name sent has '_' instead: replies are split at '|', so a
    // bar in the name would add a piece.
    EXPECT_NE(m_log[0].find(" Talk|Deck.PPTX conversion 1 name Talk_Deck.PPTX"), std::string::npos) << m_log[0];
    EXPECT_FALSE(documents.IsConverting());
    // The converter was given the address of the local window, so it is destroyed before that
    // window goes out of scope.
    CPptConverter::DestroyInstance();
}

} // namespace
