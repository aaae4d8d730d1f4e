#pragma once

#include "AddressLogLimiter.h"
#include "GuardedTcpServer.h"
#include "UploadReceiver.h"

#include <QByteArray>
#include <QHash>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class QTcpSocket;
class QTemporaryFile;

// The web port's listener. Beside the caps of GuardedTcpServer it watches each
// connection before QHttpServer reads it: a request's header must be complete
// within the header time-out, a connection with nothing going on is closed
// after the idle time-out, and a request is refused from its header alone
// (before its body is read) when its Content-Length is over the bound of its
// path, when it has no length (chunked), or when it asks for a WebSocket. The
// WebSocket refusal is logged once per address per minute. An upload's
// body is received beside the event loop (UploadReceiver) from the moment it
// holds a place; the loop gets it whole and answers it.
class WebConnectionGuard : public GuardedTcpServer {
  Q_OBJECT

 public:
  struct Settings {
    GuardedTcpServer::Limits limits;
    std::chrono::milliseconds headerTimeout{10000};
    std::chrono::milliseconds idleTimeout{30000};
    // Bodies of the upload path, and of any other path.
    qint64 maxUploadBytes = 52428800 + 1024 * 1024;
    qint64 maxBodyBytes = 1024 * 1024;
    QByteArray uploadPath = "/upload";
    // The body of a refused upload: the upload client reads "false" as refused.
    QByteArray uploadRefusal = "false";
    qsizetype maxHeaderBytes = 16 * 1024;
    // Upload bodies go to a file in this folder as they come, with their
    // length checked as they go, and the handler gets the file once it is
    // whole. Without a handler QHttpServer reads them (into memory). The
    // handler answers through its callback, at once or later (a document is
    // answered once it is converted); the connection waits meanwhile.
    QString spoolDir;
    using UploadAnswer = std::function<void(int status, const QByteArray& reply)>;
    std::function<void(const QByteArray& contentType, const QString& bodyPath, const QByteArray& cookieHeader, UploadAnswer answer)>
        uploadHandler;
    // Whether the Cookie header of an upload names an open web session; an
    // upload without one is refused from its header (401), before its body is
    // read. Unset: uploads need no session.
    std::function<bool(const QByteArray& cookieHeader)> uploadSession;
    // Uploads whose body is being received or stored at once, in all and from
    // one address; the next ones wait (their body unread, the sender held
    // back by the connection) up to the waiting bounds, past which they are
    // refused (503) from their header.
    int maxUploads = 8;
    int maxUploadsPerAddress = 4;
    int maxWaitingUploads = 64;
    int maxWaitingUploadsPerAddress = 32;
  };

  // The body of an upload refused for want of a session.
  static constexpr char kNoSessionRefusal[] = "no session: sign in or join a meeting first, then upload with its cookie\n";

  explicit WebConnectionGuard(const Settings& settings, QObject* parent = nullptr);
  // Stops receiving: the uploads in flight are dropped with their connections.
  ~WebConnectionGuard() override;

 protected:
  void Adopt(QTcpSocket* socket) override;

 private:
  using Clock = std::chrono::steady_clock;
  enum class Phase { Idle, Header, Body, UploadWaiting, Refused };
  struct Watch {
    Phase phase = Phase::Idle;
    Clock::time_point since;         // start of the phase
    Clock::time_point lastActivity;  // bytes either way
    QByteArray header;
    // What is left of the body of the request last judged.
    qint64 bodyLeft = 0;
    // An upload waiting for a place.
    QByteArray contentType;
    QByteArray cookie;
    qint64 expected = 0;
    QString address;
    bool wantsContinue = false;
    // What was read and dropped since a refusal.
    qint64 dropped = 0;
    // What came with an upload's header while it waits for a place.
    QByteArray pending;
    // What was judged here and is still in the socket's buffer: QHttpServer
    // takes one request of a read and leaves the next one behind it there
    // for a later turn, which shows it again.
    qint64 unreadJudged = 0;
  };
  // An upload that holds a place: its connection is the receiver's, from its
  // body until its answer is out.
  struct Upload {
    std::shared_ptr<QTemporaryFile> spool;
    QByteArray contentType;
    QByteArray cookie;
    QString address;
    bool answered = false;
  };

  void OnData(QTcpSocket* socket);
  // After QHttpServer's own handler of a connection's input: what it left.
  void AfterServerRead(QTcpSocket* socket);
  void OnWritten(QTcpSocket* socket);
  // What is wrong with a whole request header, as a status line; empty when nothing.
  QByteArray Judge(QTcpSocket* socket, const QByteArray& header);
  // Answers with `status` and the body (the status line when empty), then
  // closes; what the peer still sends meanwhile is read and dropped.
  void AnswerAndClose(QTcpSocket* socket, Watch& watch, const QByteArray& status, const QByteArray& body = {});
  void TakeUpload(QTcpSocket* socket, Watch& watch, const QByteArray& header, const QByteArray& rest);
  // Hands an upload that got a place, connection and all, to the receiver.
  void BeginUpload(QTcpSocket* socket);
  bool HasUploadPlace(const QString& address) const;
  void TakeUploadPlace(const QString& address);
  void ReleaseUploadPlace(const QString& address);
  // Starts the uploads waiting for a place, oldest first, while places are free.
  void StartWaitingUploads();
  // What the receiver says of the uploads it holds.
  void OnReceiverEvents();
  void AnswerUpload(UploadReceiver::Id id, int status, const QByteArray& reply);
  void Sweep();

  Settings m_settings;
  QHash<QTcpSocket*, Watch> m_watches;
  // Uploads receiving their body or waiting for their answer, in all and by
  // address; and the ones waiting for a place, oldest first.
  int m_uploads = 0;
  QHash<QString, int> m_uploadsByAddress;
  QList<QTcpSocket*> m_waitingUploads;
  QHash<UploadReceiver::Id, Upload> m_receiving;
  QTimer m_sweep;
  AddressLogLimiter m_upgradeLog;
  std::unique_ptr<UploadReceiver> m_receiver;
};
