/*
 * Exercises HttpFileTransfer against a test server and checks what each side received. The fixture
 * brings up the server, a temporary folder and default options; a test adds routes, changes the
 * options where it needs to, runs the transfer, then compares the server's record of the request
 * or the file on disk with the expected bytes. The options are shared state read at the call, so a
 * proxy, cookie or stall limit must be set before the transfer it is meant for. Failures are
 * checked for side effects too: no partial file, no lost old file, no changed reply.
 */
#include "HttpFileTransfer.h"

#include "MicrosocksFixture.h"
#include "MultipartForm.h"
#include "TempDir.h"
#include "TestHttpServer.h"
#include "TinyproxyFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Makes repeatable binary data, with NUL, CR and LF bytes among it. Byte i is the low byte of i *
// 7919 / 8: i = 1 gives 989, stored as 0xDD, and i = 2 gives 1979, stored as 0xBB. The sequence
// repeats after 2048 bytes, and within that span each byte value comes up eight times.
std::string Pattern(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7919) >> 3);
    return data;
}

// The stream is a temporary, so it is flushed and closed before the function returns and the file
// can be read at once. Binary mode keeps line ends as they are; an existing file is replaced.
void WriteFile(const std::filesystem::path& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary) << data;
}

// A file that cannot be opened reads as an empty string, so tests that expect no file ask exists()
// instead.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Counts the direct entries of the folder, which shows leftover temporary files without knowing
// their names.
size_t FilesIn(const std::filesystem::path& folder)
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// The fields are set in the order in which the upload test expects their parts. With the file part
// in front that makes six parts, or ten when converted is set.
AMFVariant UploadFields(bool converted)
{
    AMFVariant fields;
    fields["meetingid"] = "m-1";
    fields["sender"] = 77; // numbers travel as their text
    fields["conversion"] = "1";
    fields["fileOldname"] = "report.doc";
    fields["alluser"] = "0";
    if (converted) {
        fields["isConversionDone"] = "1";
        fields["convertedName"] = "c.swf";
        fields["pageCount"] = 12;
        fields["writeDB"] = "1";
    }
    return fields;
}

class HttpFileTransferTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so the tests need not check server
    // and folder again.
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(dir.Valid());
        server.Route("/upload", HttpReply::Text("abc"));
    }

    // Passes an empty progress callback and the fixture's options as they stand at the call.
    bool Upload(const std::string& path, const AMFVariant& fields, std::string& reply)
    {
        return HttpFileTransfer::Upload(server.Url("/upload"), path, fields, options, {}, reply);
    }

    TestHttpServer server;
    TempDir dir;
    HttpFileTransfer::Options options;
};

TEST_F(HttpFileTransferTest, UploadSendsFormPartsInOrder)
{
    // The last five bytes are a zero and then what precedes a multipart boundary, CR LF and two
    // dashes. Code that stops at a zero byte or takes this for a boundary would lose them. The
    // length 5 is given because the literal would otherwise end at its first byte.
    const std::string content = Pattern(300 * 1024) + std::string("\0\r\n--", 5);
    const std::string path = dir.File("slide 1.png").string();
    WriteFile(path, content);

    struct Case
    {
        bool converted;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {false, {"Filedata", "meetingid", "sender", "conversion", "fileOldname", "alluser"}},
        {true, {"Filedata", "meetingid", "sender", "conversion", "fileOldname", "alluser", "isConversionDone",
                "convertedName", "pageCount", "writeDB"}},
    };
    for (const Case& c : cases) {
        std::string reply;
        ASSERT_TRUE(Upload(path, UploadFields(c.converted), reply));
        EXPECT_EQ(reply, "abc");
        const auto request = server.LastRequest("/upload");
        const auto parts = ParseMultipartForm(request->Header("Content-Type"), request->body);
        ASSERT_TRUE(parts.has_value());
        std::vector<std::string> names;
        for (const MultipartPart& part : *parts)
            names.push_back(part.name);
        EXPECT_EQ(names, c.names);
        // The part carries the whole local path, space included, not just the last name.
        EXPECT_EQ((*parts)[0].fileName, path);
        // Compared inside EXPECT_TRUE, so a mismatch prints the message and not 300 KB of data.
        EXPECT_TRUE((*parts)[0].data == content) << "file bytes changed on the way";
        // The file is part 0, so the fields count from 1 in the order of UploadFields: fileOldname
        // is the fourth, pageCount the eighth.
        EXPECT_EQ((*parts)[1].data, "m-1");
        EXPECT_EQ((*parts)[2].data, "77");
        EXPECT_EQ((*parts)[4].data, "report.doc");
        if (c.converted)
            EXPECT_EQ((*parts)[8].data, "12");
    }
}

TEST_F(HttpFileTransferTest, UploadReplyOfAnyLengthComesBackWhole)
{
    const std::string path = dir.File("a.txt").string();
    WriteFile(path, "x");
    // 5008 bytes: "ok", 5000 letters, a zero byte and "after". The zero needs the count form,
    // since a plain "\0" literal would append nothing.
    const std::string longReply = "ok" + std::string(5000, 'r') + std::string(1, '\0') + "after";
    server.Route("/upload", HttpReply::Text(longReply));
    std::string reply;
    ASSERT_TRUE(Upload(path, UploadFields(false), reply));
    // The reply ends before the first zero byte, so 5002 characters are expected and "after" is
    // dropped.
    EXPECT_EQ(reply, longReply.substr(0, longReply.find('\0')));
    EXPECT_GT(reply.size(), 1023u);
}

TEST_F(HttpFileTransferTest, UploadFailures)
{
    const std::string path = dir.File("a.txt").string();
    WriteFile(path, "x");
    // The marker shows at the end that neither failed upload wrote to the reply, not even the text
    // of the 500 page.
    std::string reply = "untouched";

    server.Route("/upload", HttpReply::Text("server error page", 500));
    EXPECT_FALSE(Upload(path, UploadFields(false), reply));

    // Forgets the first upload's request, so the count below covers just the missing file.
    server.ClearRequests();
    EXPECT_FALSE(Upload(dir.File("missing.txt").string(), UploadFields(false), reply));
    EXPECT_EQ(server.RequestCount("/upload"), 0u) << "nothing is sent without the file";
    EXPECT_EQ(reply, "untouched");
}

TEST_F(HttpFileTransferTest, DownloadOfSeveralMegabytesArrivesExactly)
{
    // 4194307 bytes, three past a round size, so a transfer in power-of-two blocks ends with a
    // partial one.
    const std::string data = Pattern(4 * 1024 * 1024 + 3);
    server.Route("/files/big.bin", HttpReply::Text(data));
    const std::string path = dir.File("big.bin").string();
    int64_t lastTotal = 0;
    int64_t lastDone = 0;
    // Keeps the figures of the latest call, which must end with done equal to total. Returning
    // true lets the transfer go on.
    const HttpFileTransfer::Progress progress = [&](int64_t total, int64_t done, int64_t, int64_t) {
        lastTotal = total;
        lastDone = done;
        return true;
    };
    ASSERT_TRUE(HttpFileTransfer::Download(server.Url("/files/big.bin"), path, options, progress));
    EXPECT_TRUE(ReadFile(path) == data);
    EXPECT_EQ(lastTotal, static_cast<int64_t>(data.size()));
    EXPECT_EQ(lastDone, static_cast<int64_t>(data.size()));
    EXPECT_EQ(FilesIn(dir.Path()), 1u) << "no temporary file stays behind";
}

TEST_F(HttpFileTransferTest, DownloadFollowsHttpRedirects)
{
    // Two hops with two forms of target: a path alone, then a full address.
    server.Route("/old", HttpReply::Redirect("/new", 301));
    server.Route("/new", HttpReply::Redirect(server.Url("/final")));
    server.Route("/final", HttpReply::Text("final body"));
    const std::string path = dir.File("r.txt").string();
    ASSERT_TRUE(HttpFileTransfer::Download(server.Url("/old"), path, options, {}));
    EXPECT_EQ(ReadFile(path), "final body");

    // With the session's cookie it follows none: a redirect could take the cookie to another host.
    options.cookie = "TESSALYSESSION=abc";
    const std::string withSession = dir.File("s.txt").string();
    EXPECT_FALSE(HttpFileTransfer::Download(server.Url("/old"), withSession, options, {}));
    EXPECT_FALSE(std::filesystem::exists(withSession));
    // This is still the request of the first download, sent before the cookie was set; a followed
    // redirect would have put a later one in its place.
    EXPECT_TRUE(server.LastRequest("/final") && server.LastRequest("/final")->Header("Cookie").empty());
}

TEST_F(HttpFileTransferTest, FailedDownloadLeavesNoFileAndKeepsAnOldOne)
{
    HttpReply stalled = HttpReply::Text(Pattern(100000));
    stalled.stallAfterBytes = 0;
    stalled.stallMs = 60000;
    server.Route("/stall", stalled);
    server.Route("/missing", HttpReply::Text("<html>not here</html>", 404));
    server.Route("/toFile", HttpReply::Redirect("file:///etc/hostname"));
    server.Route("/toFtp", HttpReply::Redirect("ftp://127.0.0.1/x"));
    // The connection ends after 5000 of the 100000 bytes announced.
    HttpReply cut = HttpReply::Text(Pattern(5000));
    cut.framing = HttpReply::Framing::UntilClose;
    // Announced by hand: when a body simply ends with the connection, this number is what tells
    // the client that 95000 bytes are missing.
    cut.headers.emplace_back("Content-Length", "100000");
    server.Route("/cut", cut);
    // Lets the client give up on /stall long before the server's 60 seconds are over.
    options.stallSeconds = 1;

    const std::string address[] = {"/missing", "/toFile", "/toFtp", "/cut", "/stall"};
    // Each address is tried twice, first with nothing at the target and then over an old file.
    for (const std::string& suffix : address) {
        const std::string fresh = dir.File("fresh.bin").string();
        EXPECT_FALSE(HttpFileTransfer::Download(server.Url(suffix), fresh, options, {})) << suffix;
        EXPECT_FALSE(std::filesystem::exists(fresh)) << suffix;

        const std::string old = dir.File("old.bin").string();
        WriteFile(old, "previous");
        EXPECT_FALSE(HttpFileTransfer::Download(server.Url(suffix), old, options, {})) << suffix;
        EXPECT_EQ(ReadFile(old), "previous") << suffix;
        // The one entry is old.bin itself, so neither attempt left a partial or temporary file.
        EXPECT_EQ(FilesIn(dir.Path()), 1u) << suffix;
        std::filesystem::remove(old);
    }
    // The scheme matters for the first address too, not just for redirect targets.
    EXPECT_FALSE(HttpFileTransfer::Download("file:///etc/hostname", dir.File("f").string(), options, {}));
    EXPECT_FALSE(std::filesystem::exists(dir.File("f")));
}

TEST_F(HttpFileTransferTest, ProgressCanAbortADownload)
{
    server.Route("/big", HttpReply::Text(Pattern(2 * 1024 * 1024)));
    const std::string path = dir.File("aborted.bin").string();
    // Goes on while nothing has arrived and stops at the first report with data, so the abort
    // comes after the body has started.
    const HttpFileTransfer::Progress cancel = [](int64_t, int64_t done, int64_t, int64_t) { return done == 0; };
    EXPECT_FALSE(HttpFileTransfer::Download(server.Url("/big"), path, options, cancel));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(HttpFileTransferTest, TransfersThroughProxies)
{
    const std::string data = Pattern(512 * 1024);
    server.Route("/doc.bin", HttpReply::Text(data));
    const std::string source = dir.File("up.bin").string();
    WriteFile(source, data);

    TinyproxyFixture http;
    ASSERT_TRUE(http.Start("alice", "secret"));
    // Kind 1 goes with the HTTP proxy and kind 2, below, with the SOCKS one; the port is passed as
    // text.
    options.proxy = {1, "127.0.0.1", std::to_string(http.Port()), "alice", "secret"};
    ASSERT_TRUE(HttpFileTransfer::Download(server.Url("/doc.bin"), dir.File("via-http.bin").string(), options, {}))
        << http.Log();
    EXPECT_TRUE(ReadFile(dir.File("via-http.bin")) == data);
    // The Via header is added by the proxy and proves that the request did not go directly.
    EXPECT_FALSE(server.LastRequest("/doc.bin")->Header("Via").empty());
    std::string reply;
    ASSERT_TRUE(Upload(source, UploadFields(false), reply));
    EXPECT_EQ(reply, "abc");

    MicrosocksFixture socks;
    ASSERT_TRUE(socks.Start("bob", "pw"));
    options.proxy = {2, "127.0.0.1", std::to_string(socks.Port()), "bob", "pw"};
    ASSERT_TRUE(HttpFileTransfer::Download(server.Url("/doc.bin"), dir.File("via-socks.bin").string(), options, {}));
    EXPECT_TRUE(ReadFile(dir.File("via-socks.bin")) == data);
    // SOCKS leaves no trace in the HTTP request, so a wrong password serves as proof: an upload
    // that went around the proxy would reach the server and succeed.
    options.proxy.password = "no";
    EXPECT_FALSE(Upload(source, UploadFields(false), reply));
}

} // namespace
