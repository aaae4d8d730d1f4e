#pragma once

#include <QString>
#include <QThread>

#include <functional>
#include <memory>

#include "MeetingRtmpServer.h"

// A MeetingRtmpServer on a thread and event loop of its own, so that tests and
// benchmarks can drive blocking clients from their own thread.
class MeetingServerThread {
 public:
  MeetingServerThread(const MeetingRtmpServer::Settings& settings, const QString& databasePath);
  ~MeetingServerThread();
  bool Start();
  uint16_t Port() const { return m_port; }
  // Runs `work` on the server's thread and waits for it.
  void Run(const std::function<void(MeetingRtmpServer&)>& work);

 private:
  MeetingRtmpServer::Settings m_settings;
  QString m_databasePath;
  QThread m_thread;
  QObject* m_context = nullptr;
  std::unique_ptr<MeetingRtmpServer> m_server;
  uint16_t m_port = 0;
};
