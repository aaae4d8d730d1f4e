#pragma once

#include <QAbstractEventDispatcher>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "IDescriptorLoop.h"

class QSocketNotifier;

// The meeting server's event loop on epoll. Qt's own loops hand the kernel
// every socket on every turn (poll), so with hundreds of participants the
// server spent its time listing idle sockets and fell behind when calls came
// one by one; here a turn costs what is ready, not what is open.
// For the main thread: QCoreApplication::setEventDispatcher before the
// application object exists.
class EpollEventDispatcher : public QAbstractEventDispatcher, public IDescriptorLoop {
  Q_OBJECT
 public:
  explicit EpollEventDispatcher(QObject* parent = nullptr);
  ~EpollEventDispatcher() override;

  bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
  void registerSocketNotifier(QSocketNotifier* notifier) override;
  void unregisterSocketNotifier(QSocketNotifier* notifier) override;
  void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object) override;
  bool unregisterTimer(int timerId) override;
  bool unregisterTimers(QObject* object) override;
  QList<TimerInfo> registeredTimers(QObject* object) const override;
  int remainingTime(int timerId) override;
  void wakeUp() override;
  void interrupt() override;

  // Owners called straight (a descriptor has either these or notifiers).
  void Watch(int fd, IReadyHandler& handler) override;
  void WatchWrites(int fd, bool on) override;
  void Unwatch(int fd) override;

 private:
  using Clock = std::chrono::steady_clock;
  struct Notifiers {
    QSocketNotifier* read = nullptr;
    QSocketNotifier* write = nullptr;
    QSocketNotifier* exception = nullptr;
    IReadyHandler* handler = nullptr;
    bool handlerWrites = false;
    uint32_t registered = 0;  // the events epoll watches now
    bool dirty = false;       // in m_dirty
  };
  struct Timer {
    int id;
    qint64 interval;
    Qt::TimerType type;
    QObject* object;
    Clock::time_point due;
  };
  static uint32_t Wanted(const Notifiers& notifiers);
  // Socket code turns the write notifier on and off around every send; the
  // kernel hears only the net change, once, before the loop waits again.
  void MarkDirty(int fd);
  Notifiers& Entry(int fd);
  void ApplyInterest();
  // Stops watching a descriptor nobody wants any more, at once.
  void ForgetIfUnwanted(int fd);
  void Deliver(int fd, uint32_t events);
  // The turn's ready descriptors, handed to their owners inside one event
  // sent to the loop itself: the owners run inside an event as a notifier's
  // slot would (Qt's deferred deletes and nested loops go by that), for one
  // event a turn instead of one a socket.
  bool event(QEvent* event) override;
  // Milliseconds until the next timer is due (0: one is due, -1: none).
  int NextTimeout() const;
  bool FireDueTimers();
  void DrainWakeUps();

  int m_epoll = -1;
  int m_wakeUp = -1;  // eventfd
  // interrupt() may come from another thread (QEventLoop::exit does).
  std::atomic<bool> m_interrupted = false;
  // By descriptor: numbers are small and dense, and a ready socket's entry is
  // found without hashing.
  std::vector<Notifiers> m_sockets;
  std::vector<int> m_dirty;
  std::vector<Timer> m_timers;
};
