#include "RtmpOutputTurn.h"

#include <algorithm>

#include "RtmpServerConnection.h"

void RtmpOutputTurn::Add(RtmpServerConnection& connection) {
  m_waiting.push_back(&connection);
  if (m_scheduled) return;
  m_scheduled = true;
  QMetaObject::invokeMethod(this, &RtmpOutputTurn::Run, Qt::QueuedConnection);
}

void RtmpOutputTurn::Remove(RtmpServerConnection& connection) {
  m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), &connection), m_waiting.end());
  // The list being written keeps its places.
  std::replace(m_running.begin(), m_running.end(), &connection, static_cast<RtmpServerConnection*>(nullptr));
}

void RtmpOutputTurn::Run() {
  m_scheduled = false;
  // A write can drop its peer, and the handler may then send to others: they
  // join the next list and the next turn.
  m_running.swap(m_waiting);
  for (size_t i = 0; i < m_running.size(); ++i)
    if (RtmpServerConnection* connection = m_running[i]) connection->EndTurn();
  m_running.clear();
}
