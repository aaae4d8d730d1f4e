// The server's epoll event loop under what Qt asks of a loop: timers that
// stop and restart themselves, queued calls and deferred deletes, quitting,
// many TCP peers at once, each answered, and owners the loop calls straight.
#include "EpollEventDispatcher.h"
#include "RunLoopUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

class EpollEventDispatcherTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (QCoreApplication::instance()) return;
    QCoreApplication::setEventDispatcher(new EpollEventDispatcher);
    static int argc = 1;
    static char name[] = "epoll_dispatcher_tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
  }
};

TEST_F(EpollEventDispatcherTest, IsTheApplicationsLoop) {
  EXPECT_NE(dynamic_cast<EpollEventDispatcher*>(QCoreApplication::eventDispatcher()), nullptr);
}

TEST_F(EpollEventDispatcherTest, TimersRepeatStopAndFireOnceWhenSingle) {
  int repeats = 0, singles = 0;
  QTimer repeating;
  QObject::connect(&repeating, &QTimer::timeout, [&] {
    if (++repeats == 5) repeating.stop();  // stops itself inside its own event
  });
  // The clock starts before the timers, or a late start shortens what it sees.
  QElapsedTimer clock;
  clock.start();
  repeating.start(2);
  QTimer::singleShot(5, [&] { ++singles; });
  ASSERT_TRUE(RunLoopUntil([&] { return repeats == 5 && singles == 1; }));
  EXPECT_GE(clock.elapsed(), 8);  // five turns of 2 ms do not come early
  // Nothing more fires after the stop.
  RunLoopUntil([] { return false; }, 30);
  EXPECT_EQ(repeats, 5);
  EXPECT_EQ(singles, 1);
  EXPECT_FALSE(repeating.isActive());
}

TEST_F(EpollEventDispatcherTest, QueuedCallsDeferredDeletesAndQuitArrive) {
  bool called = false;
  QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { called = true; }, Qt::QueuedConnection);
  QPointer<QObject> doomed = new QObject;
  doomed->deleteLater();
  ASSERT_TRUE(RunLoopUntil([&] { return called && doomed.isNull(); }));

  // exit() from a handler ends exec() even with nothing else to do.
  QEventLoop loop;
  QTimer::singleShot(0, &loop, [&] { loop.exit(7); });
  EXPECT_EQ(loop.exec(), 7);
}

// Many peers on 127.0.0.1, each sending one line and reading it back from
// an echo built on QTcpServer: every notifier's reads and writes arrive.
TEST_F(EpollEventDispatcherTest, ManyTcpPeersAreEachAnswered) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  std::vector<std::unique_ptr<QTcpSocket>> accepted;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->write(socket->readAll()); });
      accepted.emplace_back(socket);
    }
  });
  constexpr int kPeers = 200;
  std::vector<std::unique_ptr<QTcpSocket>> peers;
  std::vector<QByteArray> answers(kPeers);
  for (int i = 0; i < kPeers; ++i) {
    auto peer = std::make_unique<QTcpSocket>();
    QTcpSocket* raw = peer.get();
    const QByteArray line = "peer " + QByteArray::number(i) + "\n";
    QObject::connect(raw, &QTcpSocket::connected, raw, [raw, line] { raw->write(line); });
    QObject::connect(raw, &QTcpSocket::readyRead, raw, [raw, &answers, i] { answers[size_t(i)] += raw->readAll(); });
    raw->connectToHost(QHostAddress::LocalHost, server.serverPort());
    peers.push_back(std::move(peer));
  }
  ASSERT_TRUE(RunLoopUntil([&] {
    for (int i = 0; i < kPeers; ++i)
      if (!answers[size_t(i)].endsWith('\n')) return false;
    return true;
  }));
  for (int i = 0; i < kPeers; ++i) EXPECT_EQ(answers[size_t(i)], "peer " + QByteArray::number(i) + "\n");

  // A peer that goes away is noticed (the hang-up wakes the reader).
  bool gone = false;
  QObject::connect(accepted.front().get(), &QTcpSocket::disconnected, [&] { gone = true; });
  for (auto& peer : peers) peer->abort();
  EXPECT_TRUE(RunLoopUntil([&] { return gone; }));
}

// Sockets switch their write notifier on and off around each send; the loop
// tells the kernel only the net change. A notifier switched off stays silent
// (no spinning on an always-writable socket), one switched on fires.
TEST_F(EpollEventDispatcherTest, WriteNotifierSwitchedOnAndOffFiresOnlyWhileOn) {
  for (int round = 0; round < 2; ++round) {
    // Round two: the same socket number again, after the first pair closed.
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    int fired = 0, read = 0;
    {
      // As a TCP socket has it: a reader always on, a writer on while sending.
      QSocketNotifier readable(fds[0], QSocketNotifier::Read);
      QObject::connect(&readable, &QSocketNotifier::activated, [&] { ++read; });
      QSocketNotifier writable(fds[0], QSocketNotifier::Write);
      QObject::connect(&writable, &QSocketNotifier::activated, [&] {
        ++fired;
        writable.setEnabled(false);
      });
      ASSERT_TRUE(RunLoopUntil([&] { return fired == 1; }));

      // On and off again within one turn: never fires.
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [&] {
            writable.setEnabled(true);
            writable.setEnabled(false);
          },
          Qt::QueuedConnection);
      int turns = 0;
      QEventLoop idle;
      QObject::connect(QCoreApplication::eventDispatcher(), &QAbstractEventDispatcher::awake, &idle,
                       [&] { ++turns; });
      QTimer::singleShot(100, &idle, &QEventLoop::quit);
      idle.exec();
      EXPECT_EQ(fired, 1);
      EXPECT_LT(turns, 50) << "the loop woke for a notifier that is off";

      writable.setEnabled(true);
      EXPECT_TRUE(RunLoopUntil([&] { return fired == 2; }));
      ASSERT_EQ(write(fds[1], "x", 1), 1);
      EXPECT_TRUE(RunLoopUntil([&] { return read > 0; })) << "the reader stays on";
    }
    close(fds[0]);
    close(fds[1]);
  }
}

// An owner the loop calls straight, counting what it hears; it may close its
// descriptor or ask for its own deletion from inside.
class CountingOwner : public QObject, public IReadyHandler {
 public:
  explicit CountingOwner(int fd) : m_fd(fd) {}
  void OnReadable() override {
    char buffer[64];
    while (::read(m_fd, buffer, sizeof buffer) > 0) {}
    ++reads;
    if (closeOnRead) {
      IDescriptorLoop::OfThisThread()->Unwatch(m_fd);
      closed = true;
    }
    if (deleteOnRead) deleteLater();
  }
  void OnWritable() override {
    ++writes;
    if (writesWanted > 0 && --writesWanted == 0) IDescriptorLoop::OfThisThread()->WatchWrites(m_fd, false);
  }
  int reads = 0, writes = 0, writesWanted = 0;
  bool closeOnRead = false, deleteOnRead = false, closed = false;

 private:
  int m_fd;
};

// Turns of the loop for about `ms` milliseconds.
void Idle(int ms) {
  QEventLoop idle;
  QTimer::singleShot(ms, &idle, &QEventLoop::quit);
  idle.exec();
}

TEST_F(EpollEventDispatcherTest, AWatchedDescriptorsOwnerHearsReadsAndWritesOnlyWhileItAsks) {
  IDescriptorLoop* loop = IDescriptorLoop::OfThisThread();
  ASSERT_NE(loop, nullptr);
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
  CountingOwner owner(fds[0]);
  loop->Watch(fds[0], owner);
  Idle(50);
  EXPECT_EQ(owner.reads, 0);
  EXPECT_EQ(owner.writes, 0) << "writes are heard only when asked for";

  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_TRUE(RunLoopUntil([&] { return owner.reads == 1; }));

  owner.writesWanted = 2;
  loop->WatchWrites(fds[0], true);
  EXPECT_TRUE(RunLoopUntil([&] { return owner.writes == 2; }));
  Idle(50);
  EXPECT_EQ(owner.writes, 2) << "switched off from inside its own call";

  loop->Unwatch(fds[0]);
  ASSERT_EQ(write(fds[1], "y", 1), 1);
  Idle(50);
  EXPECT_EQ(owner.reads, 1) << "nothing after it stopped watching";
  close(fds[0]);
  close(fds[1]);
}

TEST_F(EpollEventDispatcherTest, AnOwnerThatClosesOnReadHearsNoWriteOfThatTurn) {
  IDescriptorLoop* loop = IDescriptorLoop::OfThisThread();
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
  CountingOwner owner(fds[0]);
  loop->Watch(fds[0], owner);
  owner.closeOnRead = true;
  // Ready both ways in the same turn: the read comes first and closes.
  loop->WatchWrites(fds[0], true);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_TRUE(RunLoopUntil([&] { return owner.closed; }));
  EXPECT_EQ(owner.writes, 0);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(EpollEventDispatcherTest, AnOwnerDeletedLaterFromItsOwnCallGoesAtTheNextTurn) {
  // Qt deletes later only what was asked from inside an event: owners are
  // called inside one, or a dropped connection would live until the loop ends.
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
  QPointer<CountingOwner> owner = new CountingOwner(fds[0]);
  IDescriptorLoop::OfThisThread()->Watch(fds[0], *owner);
  owner->closeOnRead = true;
  owner->deleteOnRead = true;
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_TRUE(RunLoopUntil([&] { return owner.isNull(); }));
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
