#pragma once

#include <QHash>
#include <QString>

#include <chrono>

// Lets one log line per key (a peer address) through per interval, so that a
// client cannot flood the log with the same refusal. Its memory is bounded:
// keys older than the interval are forgotten, and past the key limit new keys
// share one line per interval.
class AddressLogLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit AddressLogLimiter(std::chrono::milliseconds interval = std::chrono::minutes(1), int maxKeys = 4096);

  // True when a line for `key` may be written now; the lines held back since
  // the last one for that key are counted in *suppressed, when given.
  bool Allow(const QString& key, int* suppressed = nullptr, Clock::time_point now = Clock::now());

 private:
  struct Entry {
    Clock::time_point last;
    int suppressed = 0;
  };
  void Prune(Clock::time_point now);

  std::chrono::milliseconds m_interval;
  int m_maxKeys;
  QHash<QString, Entry> m_entries;
};
