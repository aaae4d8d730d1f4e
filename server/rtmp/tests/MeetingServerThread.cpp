/*
 * Keeps a server on m_thread while the caller works on its own. The server is created, used and
 * destroyed there, through blocking calls queued to m_context, which lives on that thread. Start
 * must come before Run, and the work given to Run must not call Run again: it would wait for its
 * own thread forever.
 */
#include "MeetingServerThread.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {
void EnsureApplication() {
  // Socket notifiers of other threads want an application object.
  static int argc = 1;
  // QCoreApplication keeps using argc and argv, so they must live as long as it does.
  static char name[] = "meeting-server-test";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}
}  // namespace

MeetingServerThread::MeetingServerThread(const MeetingRtmpServer::Settings& settings, const QString& databasePath)
    : m_settings(settings), m_databasePath(databasePath) {
  EnsureApplication();
}

MeetingServerThread::~MeetingServerThread() {
  if (m_context) {
    QMetaObject::invokeMethod(m_context, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
    // Queued before quit: a finishing thread still carries out its deferred deletes.
    m_context->deleteLater();
  }
  m_thread.quit();
  m_thread.wait();
}

bool MeetingServerThread::Start() {
  m_thread.start();
  m_context = new QObject;
  m_context->moveToThread(&m_thread);
  bool started = false;
  QMetaObject::invokeMethod(
      m_context,
      [this, &started] {
        m_server = std::make_unique<MeetingRtmpServer>(m_settings);
        QString error;
        started = m_server->Start(QHostAddress::LocalHost, 0, m_databasePath, &error);
        if (!started) qWarning("meeting server did not start: %s", qPrintable(error));
        m_port = m_server->Port();
      },
      Qt::BlockingQueuedConnection);
  return started;
}

void MeetingServerThread::Run(const std::function<void(MeetingRtmpServer&)>& work) {
  QMetaObject::invokeMethod(m_context, [this, &work] { work(*m_server); }, Qt::BlockingQueuedConnection);
}
