// The server's two connections to its database write on the meetings' event
// loop. A disk flush there stops every meeting for as long as the disk takes
// (seconds on a busy one), so the loop's thread must never wait for one: the
// write-ahead log's checkpoints, the only flushes of a commit, run beside it.
// The test program puts its own fsync and fdatasync in front of the C
// library's (exported by the link, see CMakeLists.txt) and counts who calls.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "MeetingStore.h"
#include "ServerDatabase.h"
#include "TestTimeScale.h"

namespace {

std::mutex g_flushMutex;
std::thread::id g_watched;
int g_watchedFlushes = 0;
std::atomic<int> g_otherFlushes{0};

void CountFlush()
{
    std::lock_guard<std::mutex> lock(g_flushMutex);
    if (std::this_thread::get_id() == g_watched)
        ++g_watchedFlushes;
    else
        ++g_otherFlushes;
}

template <typename Call>
Call Next(const char* name)
{
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fdatasync(int fd)
{
    static const auto next = Next<int (*)(int)>("fdatasync");
    CountFlush();
    return next(fd);
}

extern "C" int fsync(int fd)
{
    static const auto next = Next<int (*)(int)>("fsync");
    CountFlush();
    return next(fd);
}

namespace {

// One writer: opens the file, then writes about `bytes` in many commits; what
// it answers keeps the connection (and its checkpoints) open, null on failure.
struct Writer {
    const char* name;
    std::function<std::shared_ptr<void>(const QString& path, qint64 bytes)> openAndWrite;
};

void PrintTo(const Writer& writer, std::ostream* out)
{
    *out << writer.name;
}

std::shared_ptr<void> WriteThroughTheServerDatabase(const QString& path, qint64 bytes)
{
    auto database = std::make_shared<ServerDatabase>();
    QString error;
    if (!database->Open(path, &error))
        return nullptr;
    g_watched = std::this_thread::get_id();
    database->Exec(QStringLiteral("CREATE TABLE scratch (b BLOB)"), {});
    const QByteArray blob(200 * 1024, 'b');
    for (qint64 written = 0; written < bytes; written += blob.size())
        if (!database->Exec(QStringLiteral("INSERT INTO scratch (b) VALUES (?)"), {blob}))
            return nullptr;
    return database;
}

std::shared_ptr<void> WriteThroughTheMeetingStore(const QString& path, qint64 bytes)
{
    auto store = std::make_shared<MeetingStore>();
    QString error;
    if (!store->Open(path, &error))
        return nullptr;
    g_watched = std::this_thread::get_id();
    const std::string ink(200 * 1024, 'i');
    int n = 0;
    for (qint64 written = 0; written < bytes; written += qint64(ink.size())) {
        AMFVariant change = AMFVariant::MakeObject();
        change["shapeID"] = "s" + std::to_string(++n);
        change["ink"] = ink;
        if (!store->AddShapeChange("1001", 0, 1, change))
            return nullptr;
    }
    return store;
}

class DiskFlushTest : public ::testing::TestWithParam<Writer> {};

TEST_P(DiskFlushTest, TheWritingThreadNeverWaitsForTheDiskAndTheLogStillReachesTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("meetingd.db"));
    // Far past the log's size at which SQLite would checkpoint inside a commit.
    constexpr qint64 kBytes = 8 << 20;
    const std::shared_ptr<void> writer = GetParam().openAndWrite(path, kBytes);
    ASSERT_TRUE(writer);
    {
        std::lock_guard<std::mutex> lock(g_flushMutex);
        EXPECT_EQ(g_watchedFlushes, 0) << "the writing thread waited for the disk";
        g_watched = std::thread::id();
    }
    // Beside it, the log is copied into the database file.
    const auto limit = std::chrono::steady_clock::now() + TestTimeScale::Of(std::chrono::milliseconds(10000));
    while (QFileInfo(path).size() < kBytes && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(QFileInfo(path).size(), kBytes) << "the log never reached the database file";
    EXPECT_GT(g_otherFlushes.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Writers, DiskFlushTest,
                         ::testing::Values(Writer{"TheWebService", WriteThroughTheServerDatabase},
                                           Writer{"TheMeetings", WriteThroughTheMeetingStore}),
                         [](const ::testing::TestParamInfo<Writer>& info) { return std::string(info.param.name); });

} // namespace
