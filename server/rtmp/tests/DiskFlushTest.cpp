// The server's two connections to its database write on the meetings' event
// loop. A disk flush there stops every meeting for as long as the disk takes
// (seconds on a busy one), so the loop's thread must not wait for one: the
// write-ahead log's checkpoints and flushes run beside it.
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

// One of the server's connections: opened on a file, then committing rows
// of about the given size, one commit each.
struct Writer {
    const char* name;
    std::function<std::shared_ptr<void>(const QString& path)> open;
    std::function<bool(void* connection, int bytes)> commit;
};

void PrintTo(const Writer& writer, std::ostream* out)
{
    *out << writer.name;
}

std::shared_ptr<void> OpenServerDatabase(const QString& path)
{
    auto database = std::make_shared<ServerDatabase>();
    QString error;
    if (!database->Open(path, &error) || !database->Exec(QStringLiteral("CREATE TABLE scratch (b BLOB)"), {}))
        return nullptr;
    return database;
}

bool CommitThroughTheServerDatabase(void* connection, int bytes)
{
    return static_cast<ServerDatabase*>(connection)->Exec(QStringLiteral("INSERT INTO scratch (b) VALUES (?)"),
                                                          {QByteArray(bytes, 'b')});
}

std::shared_ptr<void> OpenMeetingStore(const QString& path)
{
    auto store = std::make_shared<MeetingStore>();
    QString error;
    return store->Open(path, &error) ? store : nullptr;
}

bool CommitThroughTheMeetingStore(void* connection, int bytes)
{
    static int shapes = 0;
    AMFVariant change = AMFVariant::MakeObject();
    change["shapeID"] = "s" + std::to_string(++shapes);
    change["ink"] = std::string(size_t(bytes), 'i');
    return static_cast<MeetingStore*>(connection)->AddShapeChange("1001", 0, 1, change);
}

void WatchThisThread()
{
    std::lock_guard<std::mutex> lock(g_flushMutex);
    g_watched = std::this_thread::get_id();
    g_watchedFlushes = 0;
    g_otherFlushes = 0;
}

int StopWatching()
{
    std::lock_guard<std::mutex> lock(g_flushMutex);
    g_watched = std::thread::id();
    return g_watchedFlushes;
}

bool Within(std::chrono::milliseconds limit, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + TestTimeScale::Of(limit);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

class DiskFlushTest : public ::testing::TestWithParam<Writer> {};

// A burst far past the log's size at which SQLite would checkpoint inside a
// commit. The one flush SQLite keeps in a commit (the new log's header, when
// a checkpoint has copied the whole log before it) comes at most once per
// checkpoint's worth of log.
TEST_P(DiskFlushTest, ABurstOfCommitsWaitsForTheDiskAtMostOncePerCheckpointAndTheLogStillReachesTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("meetingd.db"));
    const std::shared_ptr<void> connection = GetParam().open(path);
    ASSERT_TRUE(connection);
    constexpr qint64 kBytes = 8 << 20;
    constexpr int kCommit = 200 * 1024;
    WatchThisThread();
    for (qint64 written = 0; written < kBytes; written += kCommit)
        ASSERT_TRUE(GetParam().commit(connection.get(), kCommit));
    constexpr qint64 kCheckpointBytes = qint64(WalCheckpointer::kCheckpointFrames) * 4096;
    EXPECT_LE(StopWatching(), kBytes / kCheckpointBytes) << "the writing thread waited for the disk";
    // Beside it, the log is copied into the database file (what stays under a
    // checkpoint's worth may stay in the log).
    EXPECT_TRUE(Within(std::chrono::milliseconds(10000), [&] { return QFileInfo(path).size() >= kCheckpointBytes; }))
        << "the log never reached the database file";
}

// Small commits with pauses between them, as a meeting's drawings and votes
// come: each reaches the disk within a moment, flushed beside the writer,
// and the writer never waits for the disk.
TEST_P(DiskFlushTest, SmallCommitsSpreadOverTimeAreFlushedBesideTheWriterOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::shared_ptr<void> connection = GetParam().open(dir.filePath(QStringLiteral("meetingd.db")));
    ASSERT_TRUE(connection);
    WatchThisThread();
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(GetParam().commit(connection.get(), 1024));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    EXPECT_TRUE(Within(std::chrono::milliseconds(5000), [] { return g_otherFlushes.load() > 0; }))
        << "the commits were never flushed";
    EXPECT_EQ(StopWatching(), 0) << "the writing thread waited for the disk";
}

INSTANTIATE_TEST_SUITE_P(Writers, DiskFlushTest,
                         ::testing::Values(Writer{"TheWebService", OpenServerDatabase, CommitThroughTheServerDatabase},
                                           Writer{"TheMeetings", OpenMeetingStore, CommitThroughTheMeetingStore}),
                         [](const ::testing::TestParamInfo<Writer>& info) { return std::string(info.param.name); });

} // namespace
