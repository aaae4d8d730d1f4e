#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Receives upload bodies beside meetingd's event loop: one thread waits
// (poll) on every connection it was given, reads each body into its spool
// file, never past the announced length, and cuts a body that stops for the
// idle time-out. The loop learns what became of each upload from TakeEvents
// (after `wake`, called on this thread whenever events are waiting) and
// answers through Answer; the answer goes out as a refusal does: status and
// body, then the write side is shut, what the peer still sends is read and
// dropped (a bounded amount, for a short linger) and the connection closes.
// The thread knows only descriptors: no database, no QObject, nothing of
// the loop's. It runs at a lower priority: the relay comes first.
class UploadReceiver {
 public:
  using Id = quint64;
  enum class Outcome {
    // The body is whole in the spool; the connection waits for its answer.
    Received,
    // Writing the spool failed; the connection waits for its answer, the rest
    // of the body is read and dropped (a bounded amount).
    SpoolFailed,
    // The answer is out and the write side shut; the connection lingers and
    // closes by itself.
    Answered,
    // The connection is closed: the peer hung up, the body stopped for the
    // idle time-out, the answer could not go out, or reading failed.
    Ended,
  };
  struct Event {
    Id id;
    Outcome outcome;
  };
  struct Settings {
    std::chrono::milliseconds idleTimeout{30000};
    // How long an answered peer may go on sending before the connection is
    // closed, and what is read and dropped of it meanwhile.
    std::chrono::milliseconds linger{2000};
    qint64 drainBytes = 1024 * 1024;
  };

  UploadReceiver(const Settings& settings, std::function<void()> wake);
  // Stops the thread and closes every connection it holds.
  ~UploadReceiver();
  UploadReceiver(const UploadReceiver&) = delete;
  UploadReceiver& operator=(const UploadReceiver&) = delete;

  // Takes `connection` (a non-blocking socket, closed here from now on) and
  // writes the next `expected` bytes of it into `spool`, starting with
  // `first`, which came already. `spool` stays the caller's: it must stay
  // open until this upload's Received, SpoolFailed or Ended, after which it
  // is no longer written. "100 Continue" goes out first when `sendContinue`.
  Id Receive(int connection, int spool, qint64 expected, QByteArray first, bool sendContinue);
  // The whole answer (status line, header, body) of an upload that was
  // received or failed; nothing when it has ended.
  void Answer(Id id, QByteArray response);
  std::vector<Event> TakeEvents();

 private:
  struct Connection;
  struct Command {
    Id id;
    // A new upload (connection >= 0), or the answer of one.
    int connection = -1;
    int spool = -1;
    qint64 expected = 0;
    bool sendContinue = false;
    QByteArray bytes;
  };

  void Run();
  void Wake();
  // Applies what the loop asked; false once stopping.
  bool TakeCommands(std::vector<std::unique_ptr<Connection>>& connections);
  void Post(Id id, Outcome outcome);
  void Service(Connection& connection, short revents);
  void ReadBody(Connection& connection);
  void Drop(Connection& connection);
  void Flush(Connection& connection);
  void Close(Connection& connection, bool tell);

  const Settings m_settings;
  const std::function<void()> m_wake;
  int m_wakeFd = -1;
  std::mutex m_mutex;
  bool m_stopping = false;
  Id m_lastId = 0;
  std::vector<Command> m_commands;
  std::vector<Event> m_events;
  // The thread's read buffer.
  std::unique_ptr<char[]> m_buffer;
  std::thread m_thread;
};
