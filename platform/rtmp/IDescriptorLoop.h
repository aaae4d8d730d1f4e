#pragma once

// An event loop that hands a descriptor's readiness straight to its owner.
// Through Qt, one ready socket costs a notifier object, an event through the
// application's notify, a signal and a slot, each a different piece of memory;
// with a thousand sockets ready at once none of it is in the cache. meetingd's
// loop offers this; Qt's own loops do not, and owners fall back to notifiers.
class IReadyHandler {
 public:
  virtual void OnReadable() = 0;
  virtual void OnWritable() = 0;

 protected:
  ~IReadyHandler() = default;
};

class IDescriptorLoop {
 public:
  // The calling thread's loop, if it is one of these.
  static IDescriptorLoop* OfThisThread();

  // Readiness to read goes to `handler` from now on (errors and hang-ups too).
  virtual void Watch(int fd, IReadyHandler& handler) = 0;
  // Readiness to write as well, while on.
  virtual void WatchWrites(int fd, bool on) = 0;
  // Before the descriptor is closed: its number may come back for another.
  virtual void Unwatch(int fd) = 0;

 protected:
  ~IDescriptorLoop() = default;
};
