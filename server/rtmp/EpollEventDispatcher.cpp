/*
 * Runs Qt's event loop on epoll, serving both QSocketNotifiers and directly called IReadyHandlers
 * from one table indexed by descriptor. Changes of interest mark a descriptor dirty and reach the
 * kernel in one go just before the wait. A turn sends posted events, waits until a socket, a
 * wake-up or the nearest timer is due, delivers the ready sockets as one event to itself, then
 * fires timers. Handlers may close sockets and stop timers while they run, so the tables are
 * looked up again after calls into them.
 */
#include "EpollEventDispatcher.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimerEvent>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// The eventfd sits in the epoll set like a socket, which lets wakeUp() end a blocked wait. It is
// non-blocking so that draining it cannot stall the loop.
EpollEventDispatcher::EpollEventDispatcher(QObject* parent) : QAbstractEventDispatcher(parent) {
  m_epoll = epoll_create1(EPOLL_CLOEXEC);
  m_wakeUp = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (m_epoll >= 0 && m_wakeUp >= 0) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = m_wakeUp;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wakeUp, &event);
  } else {
    qFatal("meetingd: cannot create its event loop (epoll/eventfd): %s", strerror(errno));
  }
}

EpollEventDispatcher::~EpollEventDispatcher() {
  if (m_wakeUp >= 0) close(m_wakeUp);
  if (m_epoll >= 0) close(m_epoll);
}

// Translates the entry's users into an epoll mask; 0 means nobody is interested, and
// ForgetIfUnwanted() relies on that.
uint32_t EpollEventDispatcher::Wanted(const Notifiers& notifiers) {
  uint32_t events = 0;
  if (notifiers.read) events |= EPOLLIN | EPOLLRDHUP;
  if (notifiers.write) events |= EPOLLOUT;
  if (notifiers.exception) events |= EPOLLPRI;
  if (notifiers.handler) events |= EPOLLIN | EPOLLRDHUP | (notifiers.handlerWrites ? EPOLLOUT : 0);
  return events;
}

// Needs a descriptor of 0 or more. Growing the vector moves the entries, so a reference from here
// must not be kept across another call that may grow it.
EpollEventDispatcher::Notifiers& EpollEventDispatcher::Entry(int fd) {
  if (size_t(fd) >= m_sockets.size()) m_sockets.resize(size_t(fd) + 1);
  return m_sockets[size_t(fd)];
}

// The flag keeps a descriptor in the list once, however often its interest changes in a turn.
void EpollEventDispatcher::MarkDirty(int fd) {
  Notifiers& entry = Entry(fd);
  if (entry.dirty) return;
  entry.dirty = true;
  m_dirty.push_back(fd);
}

void EpollEventDispatcher::ApplyInterest() {
  for (const int fd : m_dirty) {
    Notifiers& entry = m_sockets[size_t(fd)];
    if (!entry.dirty) continue;
    entry.dirty = false;
    const uint32_t wanted = Wanted(entry);
    // Interest switched on and off again within a turn ends here without a system call.
    if (wanted == entry.registered) continue;
    epoll_event event{};
    event.events = wanted;
    event.data.fd = fd;
    // The kernel drops a closed descriptor from the set by itself. If the number was reused
    // meanwhile, MOD fails with ENOENT and the new socket has to be added.
    if (entry.registered == 0 || (epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &event) != 0 && errno == ENOENT))
      epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event);
    entry.registered = wanted;
  }
  m_dirty.clear();
}

void EpollEventDispatcher::registerSocketNotifier(QSocketNotifier* notifier) {
  const int fd = int(notifier->socket());
  if (fd < 0) return;
  Notifiers& entry = Entry(fd);
  switch (notifier->type()) {
    case QSocketNotifier::Read: entry.read = notifier; break;
    case QSocketNotifier::Write: entry.write = notifier; break;
    case QSocketNotifier::Exception: entry.exception = notifier; break;
  }
  MarkDirty(fd);
}

void EpollEventDispatcher::unregisterSocketNotifier(QSocketNotifier* notifier) {
  const int fd = int(notifier->socket());
  if (fd < 0 || size_t(fd) >= m_sockets.size()) return;
  Notifiers& entry = m_sockets[size_t(fd)];
  // Compared by pointer, so a notifier that has already been replaced in the table does not remove
  // its successor.
  if (entry.read == notifier) entry.read = nullptr;
  if (entry.write == notifier) entry.write = nullptr;
  if (entry.exception == notifier) entry.exception = nullptr;
  ForgetIfUnwanted(fd);
}

void EpollEventDispatcher::ForgetIfUnwanted(int fd) {
  Notifiers& entry = m_sockets[size_t(fd)];
  if (Wanted(entry) != 0) {
    MarkDirty(fd);
    return;
  }
  // The socket is about to close and its number may come back for another:
  // forget it now, not at the next turn.
  if (entry.registered != 0) epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
  // The flag must keep matching the list: cleared here, a descriptor registered again in the same
  // turn would be listed twice.
  const bool dirty = entry.dirty;
  entry = Notifiers{};
  // A pending entry of the dirty list finds nothing to do.
  entry.dirty = dirty;
}

// The handler is kept as a bare pointer and must live until Unwatch(). While it is set, Deliver()
// passes the descriptor's notifiers over.
void EpollEventDispatcher::Watch(int fd, IReadyHandler& handler) {
  if (fd < 0) return;
  Notifiers& entry = Entry(fd);
  entry.handler = &handler;
  entry.handlerWrites = false;
  MarkDirty(fd);
}

// Writes are watched on request because an idle socket is nearly always writable, and the
// level-triggered epoll would then end every wait at once.
void EpollEventDispatcher::WatchWrites(int fd, bool on) {
  if (fd < 0 || size_t(fd) >= m_sockets.size() || !m_sockets[size_t(fd)].handler) return;
  m_sockets[size_t(fd)].handlerWrites = on;
  MarkDirty(fd);
}

void EpollEventDispatcher::Unwatch(int fd) {
  if (fd < 0 || size_t(fd) >= m_sockets.size()) return;
  m_sockets[size_t(fd)].handler = nullptr;
  m_sockets[size_t(fd)].handlerWrites = false;
  ForgetIfUnwanted(fd);
}

void EpollEventDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object) {
  m_timers.push_back({timerId, interval, timerType, object, Clock::now() + std::chrono::milliseconds(interval)});
}

bool EpollEventDispatcher::unregisterTimer(int timerId) {
  const auto it = std::find_if(m_timers.begin(), m_timers.end(), [timerId](const Timer& t) { return t.id == timerId; });
  if (it == m_timers.end()) return false;
  m_timers.erase(it);
  return true;
}

bool EpollEventDispatcher::unregisterTimers(QObject* object) {
  const size_t before = m_timers.size();
  m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [object](const Timer& t) { return t.object == object; }),
                 m_timers.end());
  return m_timers.size() != before;
}

QList<QAbstractEventDispatcher::TimerInfo> EpollEventDispatcher::registeredTimers(QObject* object) const {
  QList<TimerInfo> timers;
  for (const Timer& t : m_timers)
    if (t.object == object) timers.append(TimerInfo(t.id, int(t.interval), t.type));
  return timers;
}

// 0 for a timer that is overdue, -1 for an unknown id.
int EpollEventDispatcher::remainingTime(int timerId) {
  for (const Timer& t : m_timers) {
    if (t.id != timerId) continue;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t.due - Clock::now()).count();
    return int(std::max<long long>(left, 0));
  }
  return -1;
}

void EpollEventDispatcher::wakeUp() {
  const uint64_t one = 1;
  // Thread-safe by the kernel; a full counter still wakes the loop.
  [[maybe_unused]] const ssize_t n = write(m_wakeUp, &one, sizeof one);
}

void EpollEventDispatcher::interrupt() {
  m_interrupted = true;
  wakeUp();
}

// One read sets the counter back to 0, so many wake-ups before a turn cost a single drain.
void EpollEventDispatcher::DrainWakeUps() {
  uint64_t count = 0;
  [[maybe_unused]] const ssize_t n = read(m_wakeUp, &count, sizeof count);
}

// The result goes to epoll_wait: -1 waits without limit, 0 does not wait. With 2.3 ms left it
// gives 3.
int EpollEventDispatcher::NextTimeout() const {
  if (m_timers.empty()) return -1;
  Clock::time_point first = m_timers.front().due;
  for (const Timer& t : m_timers) first = std::min(first, t.due);
  const auto left = first - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  // Round up: waking a little early would only turn the loop for nothing.
  return int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

bool EpollEventDispatcher::FireDueTimers() {
  const auto now = Clock::now();
  // Ids are collected first because the events sent below may change m_timers, which would break
  // an iteration over it.
  std::vector<int> due;
  for (const Timer& t : m_timers)
    if (t.due <= now) due.push_back(t.id);
  for (int id : due) {
    // A timer event may stop or start timers: look each one up again.
    const auto it = std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
    if (it == m_timers.end()) continue;
    // The next turn one interval on; a loop that fell behind does not fire a burst to catch up.
    it->due = std::max(it->due + std::chrono::milliseconds(it->interval), now);
    // Read before the event is sent, since the handler may change m_timers and leave `it`
    // dangling. The new due time is set by then too, so a nested loop does not fire the same turn
    // again. With an interval of 100 due at 1000, firing at 1030 gives 1100; firing at 1250 gives
    // 1250, one late turn instead of two.
    QObject* object = it->object;
    QTimerEvent event(id);
    QCoreApplication::sendEvent(object, &event);
  }
  return !due.empty();
}

namespace {
// The turn's ready descriptors, on the stack of the turn that waited for them.
struct ReadyBatch : QEvent {
  // The event type is registered with Qt once, at the first call, and shared from then on.
  static Type Kind() {
    static const auto type = Type(registerEventType());
    return type;
  }
  ReadyBatch(const epoll_event* ready, int count) : QEvent(Kind()), ready(ready), count(count) {}
  const epoll_event* ready;
  int count;
};
}  // namespace

// Handlers called from here run inside a Qt event delivery, as a notifier's slots do. An interrupt
// leaves the rest of the batch undelivered; epoll reports those sockets again at the next wait
// while they stay ready.
bool EpollEventDispatcher::event(QEvent* event) {
  if (event->type() != ReadyBatch::Kind()) return QAbstractEventDispatcher::event(event);
  const auto& batch = *static_cast<ReadyBatch*>(event);
  for (int i = 0; i < batch.count && !m_interrupted; ++i) Deliver(batch.ready[i].data.fd, batch.ready[i].events);
  return true;
}

void EpollEventDispatcher::Deliver(int fd, uint32_t events) {
  // Errors and hang-ups wake the reader and the writer, as poll's do.
  const bool failed = events & (EPOLLERR | EPOLLHUP);
  const bool readable = (events & (EPOLLIN | EPOLLRDHUP)) || failed;
  const bool writable = (events & EPOLLOUT) || failed;
  if (size_t(fd) >= m_sockets.size()) return;
  if (IReadyHandler* handler = m_sockets[size_t(fd)].handler) {
    if (readable) handler->OnReadable();
    // The read may have closed the socket: ask the table again.
    const Notifiers& entry = m_sockets[size_t(fd)];
    // Both checks matter: the read may have put another handler on this descriptor or switched its
    // writes off.
    if (writable && entry.handler == handler && entry.handlerWrites) handler->OnWritable();
    return;
  }
  const struct {
    bool ready;
    QSocketNotifier* Notifiers::*which;
  } kinds[] = {
      {readable, &Notifiers::read},
      {writable, &Notifiers::write},
      {bool(events & EPOLLPRI), &Notifiers::exception},
  };
  for (const auto& kind : kinds) {
    if (!kind.ready) continue;
    // An earlier notifier's handler may have closed this socket. A
    // notifier that is switched off leaves the table at once, so one
    // found here is on.
    QSocketNotifier* notifier = m_sockets[size_t(fd)].*kind.which;
    if (!notifier) continue;
    QEvent event(QEvent::SockAct);
    QCoreApplication::sendEvent(notifier, &event);
  }
}

bool EpollEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags) {
  m_interrupted = false;
  Q_EMIT awake();
  QCoreApplication::sendPostedEvents();
  bool handled = false;
  // A posted event may have called interrupt(); the turn must then not block.
  const bool wait = (flags & QEventLoop::WaitForMoreEvents) && !m_interrupted;
  int timeout = NextTimeout();
  if (!wait) timeout = 0;
  if (wait && timeout != 0) Q_EMIT aboutToBlock();
  // Comes after the posted events and aboutToBlock(), whose receivers may still change what is
  // watched; later, the wait would miss those changes.
  ApplyInterest();
  epoll_event ready[256];
  // At most 256 descriptors a turn; others that are ready wait for the next one. A failed or
  // interrupted wait gives -1, and the loop below is skipped.
  const int count = epoll_wait(m_epoll, ready, 256, timeout);
  if (wait && timeout != 0) Q_EMIT awake();
  int sockets = 0;
  // Packs the sockets to the front in place: 7, the wake-up, 9 becomes 7, 9 with `sockets` 2. The
  // write index never passes the read index.
  for (int i = 0; i < count; ++i) {
    if (ready[i].data.fd == m_wakeUp)
      DrainWakeUps();
    else if (!(flags & QEventLoop::ExcludeSocketNotifiers))
      ready[sockets++] = ready[i];
  }
  if (sockets > 0 && !m_interrupted) {
    ReadyBatch batch(ready, sockets);
    QCoreApplication::sendEvent(this, &batch);
    handled = true;
  }
  // FireDueTimers() stands on the left of || so that it runs even when sockets were already
  // handled.
  if (!m_interrupted) handled = FireDueTimers() || handled;
  return handled;
}
