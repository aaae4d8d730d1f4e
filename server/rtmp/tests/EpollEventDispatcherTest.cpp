// The server's epoll event loop under what Qt asks of a loop: timers that
// stop and restart themselves, queued calls and deferred deletes, quitting,
// and many TCP peers at once, each answered.
#include "EpollEventDispatcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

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

  // Runs the loop until done() or the limit; false on time-out.
  static bool RunUntil(const std::function<bool()>& done, int limitMs = 20000) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
      if (done()) loop.quit();
    });
    check.start(1);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    if (!done()) loop.exec();
    return done();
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
  repeating.start(2);
  QTimer::singleShot(5, [&] { ++singles; });
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(RunUntil([&] { return repeats == 5 && singles == 1; }));
  EXPECT_GE(clock.elapsed(), 8);  // five turns of 2 ms do not come early
  // Nothing more fires after the stop.
  RunUntil([] { return false; }, 30);
  EXPECT_EQ(repeats, 5);
  EXPECT_EQ(singles, 1);
  EXPECT_FALSE(repeating.isActive());
}

TEST_F(EpollEventDispatcherTest, QueuedCallsDeferredDeletesAndQuitArrive) {
  bool called = false;
  QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { called = true; }, Qt::QueuedConnection);
  QPointer<QObject> doomed = new QObject;
  doomed->deleteLater();
  ASSERT_TRUE(RunUntil([&] { return called && doomed.isNull(); }));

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
  ASSERT_TRUE(RunUntil([&] {
    for (int i = 0; i < kPeers; ++i)
      if (!answers[size_t(i)].endsWith('\n')) return false;
    return true;
  }));
  for (int i = 0; i < kPeers; ++i) EXPECT_EQ(answers[size_t(i)], "peer " + QByteArray::number(i) + "\n");

  // A peer that goes away is noticed (the hang-up wakes the reader).
  bool gone = false;
  QObject::connect(accepted.front().get(), &QTcpSocket::disconnected, [&] { gone = true; });
  for (auto& peer : peers) peer->abort();
  EXPECT_TRUE(RunUntil([&] { return gone; }));
}

}  // namespace
