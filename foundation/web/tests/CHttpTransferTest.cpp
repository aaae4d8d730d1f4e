/*
 * Runs the transfer worker against a test HTTP server and checks both what it sends and which
 * signals it raises. A recorder turns the signals, which come on the worker thread, into events
 * under a mutex; the test thread waits for the finish event of an id and then looks at copies of
 * the events. Transfers that end without a finish signal cannot be waited for, so those tests
 * queue a further transfer behind them and wait for that one.
 */
#include "CHttpTransfer.h"

#include "TempDir.h"
#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One raised signal. Progress events carry bytes and an empty text; finish events carry a text and
// 0 bytes; a failed download has neither, only its id.
struct Event
{
    enum Kind { UploadProgress, DownloadProgress, UploadFinished, DownloadFinished, DownloadFailed } kind;
    int id;
    int bytes;
    std::string text;
    std::thread::id thread;
};

// Connects to the four signals and records what they raise.
class Recorder : public CSignalReceiver
{
public:
    // The connections are made in the constructor body, when the mutex and the event list already
    // exist, so a signal may arrive at once.
    explicit Recorder(CHttpTransfer& transfer) : m_transfer(transfer)
    {
        transfer.m_sigUploadProgress.Connect(this, &Recorder::OnUploadProgress);
        transfer.m_sigDownloadProgress.Connect(this, &Recorder::OnDownloadProgress);
        transfer.m_sigUploadFinished.Connect(this, &Recorder::OnUploadFinished);
        transfer.m_sigDownloadFinished.Connect(this, &Recorder::OnDownloadFinished);
        transfer.m_sigDownloadFailed.Connect(this, &Recorder::OnDownloadFailed);
    }
    ~Recorder() override
    {
        // Raised on the worker thread: leave before anything of ours goes.
        m_transfer.m_sigUploadProgress.Disconnect(this);
        m_transfer.m_sigDownloadProgress.Disconnect(this);
        m_transfer.m_sigUploadFinished.Disconnect(this);
        m_transfer.m_sigDownloadFinished.Disconnect(this);
        m_transfer.m_sigDownloadFailed.Disconnect(this);
    }

    // Waits (bounded) for a finish signal of the transfer id.
    bool WaitFinished(int id)
    {
        std::unique_lock lock(m_mutex);
        // The condition is tested before the first wait, so a finish recorded before this call
        // counts too. It runs with m_mutex held and may read m_events directly; calling Events()
        // here would lock the mutex a second time. DownloadFailed is no finish: waiting for a
        // failed or silently cancelled transfer lasts the full 30 seconds and gives false.
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] {
            for (const Event& e : m_events)
                if (e.id == id && (e.kind == Event::UploadFinished || e.kind == Event::DownloadFinished))
                    return true;
            return false;
        });
    }
    // Returns a copy, so a test can walk the events while the worker thread goes on adding new
    // ones.
    std::vector<Event> Events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    // Keeps the order of arrival, so front() is the first and back() the latest event of that
    // kind. An empty list means that none was raised up to now, which proves something only once
    // the transfer has ended.
    std::vector<Event> Of(int id, Event::Kind kind)
    {
        std::vector<Event> found;
        for (const Event& e : Events())
            if (e.id == id && e.kind == kind)
                found.push_back(e);
        return found;
    }

private:
    void Add(Event::Kind kind, int id, int bytes, std::string text)
    {
        std::lock_guard lock(m_mutex);
        // Add runs on the thread that raised the signal, so this id shows which thread that was.
        m_events.push_back({kind, id, bytes, std::move(text), std::this_thread::get_id()});
        m_changed.notify_all();
    }
    void OnUploadProgress(int id, int bytes) { Add(Event::UploadProgress, id, bytes, {}); }
    void OnDownloadProgress(int id, int bytes) { Add(Event::DownloadProgress, id, bytes, {}); }
    void OnUploadFinished(int id, std::string text) { Add(Event::UploadFinished, id, 0, std::move(text)); }
    void OnDownloadFinished(int id, std::string name) { Add(Event::DownloadFinished, id, 0, std::move(name)); }
    void OnDownloadFailed(int id) { Add(Event::DownloadFailed, id, 0, {}); }

    CHttpTransfer& m_transfer;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
};

std::wstring Wide(const std::filesystem::path& path)
{
    return path.wstring();
}

class CHttpTransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(dir.Valid());
        transfer.SetUploadUrl(server.Url("/upload"));
        transfer.SetDownloadBaseUrl(server.BaseUrl());
        server.Route("/upload", HttpReply::Text("abc"));
        server.Route("/files/doc.bin", HttpReply::Text(std::string(600 * 1024, 'd')));
        source = dir.File("page 1.png");
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before an upload opens it.
        std::ofstream(source, std::ios::binary) << std::string(200 * 1024, 'p');
        // The old name comes back in the finish text of an upload: with the reply "abc" that text
        // is "abcx.doc|".
        fields["fileOldname"] = "x.doc";
        fields["meetingid"] = "m";
    }

    TestHttpServer server;
    TempDir dir;
    CHttpTransfer transfer;
    // Declared after the transfer and so destroyed before it: the recorder disconnects while the
    // signals still exist. The server and the folder are declared earlier still and outlast both.
    Recorder recorder{transfer};
    std::filesystem::path source;
    AMFVariant fields;
};

// The server stores files only for a web session's participant and serves a
// meeting's shared files only to its participants: uploads and downloads carry
// the session's cookie, and only a token that cannot end the header field or
// add a cookie.
TEST_F(CHttpTransferTest, UploadsAndDownloadsGoWithTheWebSession)
{
    // A token that does not qualify is dropped whole, not cut down to its good part: "abc;
    // admin=1" must give no cookie at all rather than one with "abc".
    const struct {
        const char* token;
        const char* cookie;
    } cases[] = {
        {"", ""},
        {"Zm9vYmFy0123-_", "TESSALYSESSION=Zm9vYmFy0123-_"},
        {"abc\r\nX-Evil: 1", ""},
        {"abc; admin=1", ""},
    };
    // Each case takes two fresh ids, 11 and 12 for the first, 17 and 18 for the last. With a
    // reused id, WaitFinished would return at once on the event of an earlier case.
    int id = 10;
    for (const auto& c : cases) {
        transfer.SetSessionToken(c.token);
        ASSERT_EQ(transfer.PostUpload(++id, Wide(source), fields), S_OK);
        ASSERT_TRUE(recorder.WaitFinished(id));
        const auto request = server.LastRequest("/upload");
        ASSERT_TRUE(request) << c.token;
        EXPECT_EQ(request->Header("Cookie"), c.cookie) << c.token;
        EXPECT_TRUE(request->Header("X-Evil").empty());

        ASSERT_EQ(transfer.PostDownload(++id, "/files/doc.bin", Wide(dir.File("doc" + std::to_string(id) + ".bin")), "doc"), S_OK);
        ASSERT_TRUE(recorder.WaitFinished(id));
        const auto download = server.LastRequest("/files/doc.bin");
        ASSERT_TRUE(download) << c.token;
        EXPECT_EQ(download->Header("Cookie"), c.cookie) << c.token;
        EXPECT_TRUE(download->Header("X-Evil").empty());
    }
}

TEST_F(CHttpTransferTest, UploadFinishesWithReplyNameAndBar)
{
    ASSERT_EQ(transfer.PostUpload(1, Wide(source), fields), S_OK);
    ASSERT_TRUE(recorder.WaitFinished(1));
    const auto finished = recorder.Of(1, Event::UploadFinished);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].text, "abcx.doc|");
    EXPECT_NE(finished[0].thread, std::this_thread::get_id()) << "signals come from the worker thread";
    const auto progress = recorder.Of(1, Event::UploadProgress);
    ASSERT_FALSE(progress.empty());
    // Progress counts the whole request body. The form fields travel in it beside the file, so the
    // last value lies above the file's own 204800 bytes.
    EXPECT_GT(progress.back().bytes, 200 * 1024);

    server.Route("/upload", HttpReply::Text(""));
    transfer.PostUpload(2, Wide(source), fields);
    ASSERT_TRUE(recorder.WaitFinished(2));
    // With an empty reply only the old name and its bar are left.
    EXPECT_EQ(recorder.Of(2, Event::UploadFinished)[0].text, "x.doc|");
}

TEST_F(CHttpTransferTest, AnUploadStoppedAfterItsLastByteStillEndsWithTheServersReply)
{
    // The server answers late: the body is all sent while the reply is awaited.
    HttpReply late = HttpReply::Text("uploads/late.doc|5|");
    // The delay must outlast the polling below, so that the cancel comes while the reply is still
    // awaited.
    late.delayMs = 3000;
    server.Route("/upload", late);
    ASSERT_EQ(transfer.PostUpload(20, Wide(source), fields), S_OK);
    int steady = 0;
    int last = -1;
    for (int i = 0; i < 400 && steady < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto progress = recorder.Of(20, Event::UploadProgress);
        const int bytes = progress.empty() ? -1 : progress.back().bytes;
        // Counts readings in a row that repeat the one before and exceed the file size. Readings
        // of 150000, 205000, 205000, 205000 give 0, 0, 1, 2. Five repeats, about 100 ms without
        // movement, are taken as the sign that the body is out; a changed value starts the count
        // again.
        steady = bytes > 200 * 1024 && bytes == last ? steady + 1 : 0;
        last = bytes;
    }
    ASSERT_GE(steady, 5) << "the body never went out whole";
    // The server already has the whole file here, so the stop must not turn the upload into a
    // silent or failed one: the finish text is expected to hold the server's reply as usual.
    transfer.Cancel(20);
    ASSERT_TRUE(recorder.WaitFinished(20)) << "the stopped upload never ended";
    EXPECT_EQ(recorder.Of(20, Event::UploadFinished)[0].text, "uploads/late.doc|5|x.doc|");
    EXPECT_EQ(transfer.TakeCancel(20), 0) << "the stop is used up";
}

TEST_F(CHttpTransferTest, DownloadFinishesWithItsName)
{
    const auto target = dir.File("doc.bin");
    transfer.PostDownload(3, "/files/doc.bin", Wide(target), "doc.bin");
    ASSERT_TRUE(recorder.WaitFinished(3));
    EXPECT_EQ(recorder.Of(3, Event::DownloadFinished)[0].text, "doc.bin");
    EXPECT_EQ(std::filesystem::file_size(target), 600u * 1024);
    ASSERT_FALSE(recorder.Of(3, Event::DownloadProgress).empty());
    // This reply states its length, and the last progress value is the full 614400 bytes.
    EXPECT_EQ(recorder.Of(3, Event::DownloadProgress).back().bytes, 600 * 1024);
}

TEST_F(CHttpTransferTest, DownloadWithoutLengthRaisesOnlyTheFinish)
{
    HttpReply unsized = HttpReply::Text(std::string(100000, 'u'));
    // A chunked reply announces no total size. The transfer is then expected to raise no progress,
    // and a display fed by these signals hears only of the end.
    unsized.framing = HttpReply::Framing::Chunked;
    server.Route("/unsized", unsized);
    transfer.PostDownload(4, "/unsized", Wide(dir.File("u.bin")), "u");
    ASSERT_TRUE(recorder.WaitFinished(4));
    EXPECT_TRUE(recorder.Of(4, Event::DownloadProgress).empty());
}

TEST_F(CHttpTransferTest, FailedUploadsFinishAsFalseWhileCancelsAndFailedDownloadsStaySilent)
{
    server.Route("/upload-error", HttpReply::Text("error page", 500));
    server.Route("/missing", HttpReply::Text("not here", 404));

    // The mark is set before the upload is queued, so the worker finds it however soon it starts.
    transfer.Cancel(10);
    transfer.PostUpload(10, Wide(source), fields);                                // cancelled before it starts
    transfer.PostDownload(11, "/missing", Wide(dir.File("missing.bin")), "m");    // error status
    transfer.PostUpload(12, Wide(dir.File("nonexistent")), fields);               // unreadable file
    transfer.PostDownload(13, "/files/doc.bin", Wide(dir.File("ok.bin")), "ok");  // runs last
    // Transfers 10 and 11 raise no finish signal to wait for. As 13 was queued last on the same
    // worker, its finish means that the earlier ones are over and their missing events are final.
    ASSERT_TRUE(recorder.WaitFinished(13));

    for (int id : {10, 11}) {
        EXPECT_TRUE(recorder.Of(id, Event::UploadFinished).empty()) << id;
        EXPECT_TRUE(recorder.Of(id, Event::DownloadFinished).empty()) << id;
    }
    EXPECT_EQ(transfer.TakeCancel(10), 0) << "the cancel mark is used up";
    // The 404 page must not be left behind under the name of the wanted file.
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing.bin")));
    EXPECT_EQ(recorder.Of(11, Event::DownloadFailed).size(), 1u) << "a failed download says so, for its row";
    EXPECT_TRUE(recorder.Of(13, Event::DownloadFailed).empty());
    // Whoever waits on an upload learns that it ended, in the failed form.
    ASSERT_EQ(recorder.Of(12, Event::UploadFinished).size(), 1u);
    EXPECT_EQ(recorder.Of(12, Event::UploadFinished)[0].text, "false|x.doc|");

    // A server's refusal carries its status; no answer carries none.
    struct Case {
        int id;
        std::string url;
        // The failed form is "false|", the old name and a bar, followed by the HTTP status and
        // another bar only when a server answered: "false|x.doc|404|" against "false|x.doc|".
        std::string finish;
    };
    const Case failures[] = {
        {14, server.Url("/upload-error"), "false|x.doc|500|"},  // 5xx
        {15, server.Url("/missing"), "false|x.doc|404|"},       // 4xx
        {16, "http://127.0.0.1:1/upload", "false|x.doc|"},      // nothing listens
    };
    for (const Case& c : failures) {
        transfer.SetUploadUrl(c.url);
        transfer.PostUpload(c.id, Wide(source), fields);
        // Waiting here, before the next case sets another upload address, keeps each upload tied
        // to its own URL.
        ASSERT_TRUE(recorder.WaitFinished(c.id)) << c.id;
        const auto finished = recorder.Of(c.id, Event::UploadFinished);
        ASSERT_EQ(finished.size(), 1u) << c.id;
        EXPECT_EQ(finished[0].text, c.finish) << c.id;
    }
}

TEST_F(CHttpTransferTest, BarsInTheOldNameBecomeUnderscoresBothWays)
{
    server.Route("/upload", HttpReply::Text("uploads/m/9_a_b.txt|4|"));
    // The bar separates the fields of the finish text, so a bar inside the name would be read as
    // one more field. The name is expected as "a_b.txt" both in the posted form and in the finish
    // text.
    fields["fileOldname"] = "a|b.txt";
    transfer.PostUpload(20, Wide(source), fields);
    ASSERT_TRUE(recorder.WaitFinished(20));
    EXPECT_EQ(recorder.Of(20, Event::UploadFinished)[0].text, "uploads/m/9_a_b.txt|4|a_b.txt|");
    const auto request = server.LastRequest("/upload");
    ASSERT_TRUE(request.has_value());
    EXPECT_NE(request->body.find("a_b.txt"), std::string::npos);
    EXPECT_EQ(request->body.find("a|b.txt"), std::string::npos);
}

TEST_F(CHttpTransferTest, QueuedUploadsRunOneAfterTheOther)
{
    for (int id = 20; id < 24; ++id)
        transfer.PostUpload(id, Wide(source), fields);
    // Upload 23 was queued last, so by its finish those of 20 to 22 must be recorded too; a
    // missing or swapped one fails the comparison below.
    ASSERT_TRUE(recorder.WaitFinished(23));
    std::vector<int> finishOrder;
    for (const Event& e : recorder.Events())
        if (e.kind == Event::UploadFinished)
            finishOrder.push_back(e.id);
    EXPECT_EQ(finishOrder, (std::vector<int>{20, 21, 22, 23}));
    // No progress of a later upload comes before the earlier one finished.
    int current = 20;
    for (const Event& e : recorder.Events()) {
        EXPECT_GE(e.id, current);
        if (e.kind == Event::UploadFinished)
            current = e.id + 1;
    }
}

TEST_F(CHttpTransferTest, CancelMarkOfAnEndedTransferStays)
{
    // No transfer 99 was ever posted, so no worker task uses up the mark. TakeCancel reads and
    // clears it in one call: 1 the first time, 0 the second.
    transfer.Cancel(99);
    EXPECT_EQ(transfer.TakeCancel(99), 1);
    EXPECT_EQ(transfer.TakeCancel(99), 0);
}

TEST(CHttpTransferSingleton, GetInstanceKeepsOneWorkerUntilDestroyed)
{
    CHttpTransfer* first = CHttpTransfer::GetInstance();
    EXPECT_EQ(CHttpTransfer::GetInstance(), first);
    CHttpTransfer::DestroyInstance();
    // The second call finds no instance and must do nothing.
    CHttpTransfer::DestroyInstance();
}

} // namespace
