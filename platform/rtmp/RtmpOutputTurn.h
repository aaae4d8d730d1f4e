#pragma once

#include <QObject>

#include <vector>

class RtmpServerConnection;

// The connections whose output waits for the end of this turn of the event
// loop. One queued call writes them all at the start of the next turn: a
// burst of many senders costs one posted event, not one per receiver.
// Lives on the connections' thread and outlives them.
class RtmpOutputTurn : public QObject {
  Q_OBJECT

 public:
  explicit RtmpOutputTurn(QObject* parent = nullptr) : QObject(parent) {}

  // Once per turn per connection (the connection keeps the flag).
  void Add(RtmpServerConnection& connection);
  // A connection going away before the turn ends.
  void Remove(RtmpServerConnection& connection);

 private:
  void Run();

  std::vector<RtmpServerConnection*> m_waiting;
  std::vector<RtmpServerConnection*> m_running;
  bool m_scheduled = false;
};
