#pragma once

#include <QAbstractEventDispatcher>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

class QSocketNotifier;

// The meeting server's event loop on epoll. Qt's own loops hand the kernel
// every socket on every turn (poll), so with hundreds of participants the
// server spent its time listing idle sockets and fell behind when calls came
// one by one; here a turn costs what is ready, not what is open.
// For the main thread: QCoreApplication::setEventDispatcher before the
// application object exists.
class EpollEventDispatcher : public QAbstractEventDispatcher {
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

 private:
  using Clock = std::chrono::steady_clock;
  struct Notifiers {
    QSocketNotifier* read = nullptr;
    QSocketNotifier* write = nullptr;
    QSocketNotifier* exception = nullptr;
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
