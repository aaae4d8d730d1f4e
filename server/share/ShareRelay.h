#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AMFVariant.h"
#include "RtmpCommand.h"
#include "ShareHostStream.h"
#include "ShareTicketBook.h"
#include "ShareViewerStream.h"

class QTcpSocket;
class RtmpServerConnection;

// The meeting server's sharing relay. A participant's media client links to
// it with a ticket (asked over RTMP with "ServerFunc_GetShareTicket", answered
// by _result) to host its share or to view another's. The relay is the host's
// only viewer: one handshake, HostInit, HostInfo and the pixel format kept.
// To each viewer it plays the host: its version, the kept HostInit and
// HostInfo; on the viewer's FullScreenRequest one request goes upstream, and
// the viewer streams from the host's next FullScreenFlag. Keys, pointer and
// RestoreWindows go upstream only from the participant the host last gave
// control ("ClientFunc_RemoteControl" false, relayed through meetingd) until
// it takes it back (true) or the share ends. Runs on meetingd's Qt thread.
class ShareRelay : public QObject {
  Q_OBJECT

 public:
  struct Settings {
    size_t maxViewersPerShare = 32;
    // A viewer this far behind skips updates and is synced again at the
    // host's next full refresh.
    size_t maxViewerLag = 8u << 20;
    // Input the relay passes to a host that does not read is dropped beyond this.
    size_t maxHostBacklog = 1u << 20;
    size_t maxLinks = 1024;
    // A link that has not said its hello by then is closed.
    std::chrono::milliseconds helloTimeout{10000};
    // A viewer waiting this long for its first picture asks the host again:
    // a request that reaches the host while it is in a full refresh gets no
    // flag of its own.
    std::chrono::milliseconds refreshRetry{1000};
  };

  // What the RTMP side says about the caller of a command.
  struct Caller {
    RtmpServerConnection* connection = nullptr;
    std::string meetingId;
    uint32_t userId = 0;
    bool admitted = false;
  };

  explicit ShareRelay(QObject* parent = nullptr);
  ShareRelay(const Settings& settings, QObject* parent = nullptr);
  ~ShareRelay() override;

  bool Listen(const QHostAddress& address, quint16 port, QString* error = nullptr);
  quint16 Port() const { return m_listener.serverPort(); }
  // Whether a participant is still admitted to its meeting; a ticket is
  // redeemed only for one who is. Unset: the tickets dropped at a leave suffice.
  void SetPresence(std::function<bool(const std::string& meetingId, uint32_t userId)> isPresent) {
    m_isPresent = std::move(isPresent);
  }

  // RTMP hooks. HandleCommand: false when the command is not the relay's.
  // [null, role (1 host, 2 viewer), host id] → _result [null, ticket] or
  // _error "NetConnection.Call.Failed". A participant hosts only as itself.
  bool HandleCommand(const Caller& caller, const RtmpCommand& command);
  // A relayed client call, after meetingd accepted it.
  void OnCallRelayed(const std::string& meetingId, uint32_t senderId, const std::string& name, uint32_t target,
                     const AMFVariant& payload);
  // The participant left the meeting: its host link and viewer links end.
  void OnParticipantLeft(const std::string& meetingId, uint32_t userId);

  // For tests: the number of shares, one share's streaming viewers and controller.
  size_t ShareCount() const { return m_shares.size(); }
  size_t ViewerCount(const std::string& meetingId, uint32_t hostId) const;
  uint32_t ControllerOf(const std::string& meetingId, uint32_t hostId) const;
  ShareTicketBook& Tickets() { return m_tickets; }

  static constexpr const char* kTicketCall = "ServerFunc_GetShareTicket";

 private:
  using ShareKey = std::pair<std::string, uint32_t>;  // meeting, host id
  enum class Phase {
    kHello,
    kHost,               // a host link past its hello
    kViewerWaitHost,     // accepted before the host finished its handshake
    kViewerVersion,      // the relay's version sent, the viewer's awaited
    kViewerWaitRequest,  // HostInit and HostInfo sent
    kViewerWaitFlag,     // its full-screen request went upstream
    kViewerStreaming,
  };
  struct PendingMark {
    std::string ack;  // the SequenceAck to send upstream
    std::map<uint64_t, uint64_t> reach;  // viewer link → bytes written it must reach
  };
  struct Link {
    uint64_t id = 0;
    QTcpSocket* socket = nullptr;  // owned; deleted later
    Phase phase = Phase::kHello;
    std::string meetingId;
    uint32_t userId = 0;
    uint32_t hostId = 0;
    ShareHostStream hostStream;
    ShareViewerStream viewerStream;
    uint64_t queued = 0;   // bytes handed to the socket
    uint64_t written = 0;  // bytes the socket wrote
    bool inUpdate = false; // gets the host's update under way
    std::chrono::steady_clock::time_point waitingSince;  // of its flag
  };
  struct Share {
    uint64_t hostLink = 0;
    std::vector<uint64_t> viewers;
    uint32_t controller = 0;
    bool ready = false;  // HostInit and HostInfo kept
    std::string hostInit;
    std::string hostInfo;
    std::string pixelFormat;
    std::deque<PendingMark> marks;
  };

  void OnNewConnection();
  void AskAgainForWaitingViewers();
  void OnReadable(uint64_t linkId);
  void OnWritten(uint64_t linkId, qint64 bytes);
  void ReadHello(Link& link);
  void Accept(Link& link, uint8_t role, const ShareTicketBook::Ticket& ticket);
  void ReadHost(Link& link, Share& share);
  void ReadViewer(Link& link, Share& share);
  void OnHostMessage(Share& share, const ShareHostStream::Message& message);
  void StartViewer(Link& viewer, Share& share);
  void Send(Link& link, const void* bytes, size_t length);
  void SendUpstream(Share& share, const void* bytes, size_t length, bool input);
  void AnswerMarks(Share& share);
  void Close(uint64_t linkId, const char* why);
  void EndShare(const ShareKey& key, const char* why);
  Link* FindLink(uint64_t id);
  Share* FindShare(const ShareKey& key);
  Share* ShareOf(const Link& link);

  Settings m_settings;
  QTcpServer m_listener;
  QTimer m_retry;
  ShareTicketBook m_tickets;
  std::function<bool(const std::string& meetingId, uint32_t userId)> m_isPresent;
  std::map<uint64_t, std::unique_ptr<Link>> m_links;
  std::map<ShareKey, Share> m_shares;
  uint64_t m_nextLinkId = 1;
};
