/*
 * Accepts TCP links, takes each through a hello and a series of phases, and fans one host's
 * messages out to its viewers. OnReadable finishes the hello, then hands the bytes to ReadHost or
 * ReadViewer, which cut them into messages and write to the other side through Send and
 * SendUpstream. Links and shares name each other by id, so a failed lookup means the other end has
 * gone. Close destroys a link and may end its share, so a caller must look the link up again
 * before touching it. Counts of bytes queued and written decide when the host's sequence marks are
 * answered.
 */
#include "ShareRelay.h"

#include "RtmpServerConnection.h"
#include "ShareLinkHello.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace {
// Twelve characters go out, without the terminating zero, hence the 12 beside each use.
constexpr char kVersion55[] = "RFB 005.005\n";
constexpr unsigned char kFullScreenRequest = 0xE0;
// A relayed target that is nobody in particular: everybody, with or without the sender.
constexpr uint32_t kTargetEverybodyWithSender = 0xFFFFFFFD;
// When the read buffer is full the socket stops taking data from the system, so TCP slows the peer
// down instead of the relay's memory growing. Every link starts with this limit.
constexpr qint64 kViewerReadBuffer = 64 * 1024;
constexpr qint64 kHostReadBuffer = 1024 * 1024;

void Answer(RtmpServerConnection* connection, const RtmpCommand& call, bool ok, const AMFVariant& value) {
  if (connection == nullptr) return;
  RtmpCommand reply;
  reply.name = ok ? "_result" : "_error";
  reply.transactionId = call.transactionId;
  reply.arguments.push_back(value);
  connection->SendCommand(reply);
}
}  // namespace

ShareRelay::ShareRelay(QObject* parent) : ShareRelay(Settings{}, parent) {}

ShareRelay::ShareRelay(const Settings& settings, QObject* parent) : QObject(parent), m_settings(settings) {
  connect(&m_listener, &QTcpServer::newConnection, this, &ShareRelay::OnNewConnection);
  connect(&m_retry, &QTimer::timeout, this, &ShareRelay::AskAgainForWaitingViewers);
  // Ticking at half the retry time bounds the lateness: with the default 1000 ms the timer fires
  // every 500 ms, so a waiting viewer is asked for again after about 1000 to 1500 ms. The floor of
  // 50 ms keeps a tiny setting from spinning the event loop.
  m_retry.start(std::max<std::chrono::milliseconds>(m_settings.refreshRetry / 2, std::chrono::milliseconds(50)));
}

void ShareRelay::AskAgainForWaitingViewers() {
  const auto now = std::chrono::steady_clock::now();
  for (auto& [key, share] : m_shares) {
    bool ask = false;
    for (uint64_t id : share.viewers) {
      Link* viewer = FindLink(id);
      if (viewer == nullptr || viewer->phase != Phase::kViewerWaitFlag) continue;
      if (now - viewer->waitingSince < m_settings.refreshRetry) continue;
      // Restarting the wait spaces the repeats by refreshRetry, and the flag collects all overdue
      // viewers of the share into a single request: five waiting viewers cost the host one
      // refresh, not five.
      viewer->waitingSince = now;
      ask = true;
    }
    if (ask) SendUpstream(share, &kFullScreenRequest, 1, false);
  }
}

ShareRelay::~ShareRelay() {
  m_listener.close();
  for (auto& [id, link] : m_links) {
    // Disconnected first, because abort emits disconnected, which would call Close and erase from
    // m_links in the middle of this loop. The sockets have no parent, so they are deleted by hand.
    link->socket->disconnect(this);
    link->socket->abort();
    delete link->socket;
  }
}

bool ShareRelay::Listen(const QHostAddress& address, quint16 port, QString* error) {
  if (m_listener.listen(address, port)) return true;
  if (error) *error = m_listener.errorString();
  return false;
}

size_t ShareRelay::ViewerCount(const std::string& meetingId, uint32_t hostId) const {
  auto it = m_shares.find({meetingId, hostId});
  if (it == m_shares.end()) return 0;
  // Viewers still in the handshake, or skipping updates until the next flag, are in the list but
  // not counted.
  size_t streaming = 0;
  for (uint64_t id : it->second.viewers) {
    auto link = m_links.find(id);
    if (link != m_links.end() && link->second->phase == Phase::kViewerStreaming) ++streaming;
  }
  return streaming;
}

uint32_t ShareRelay::ControllerOf(const std::string& meetingId, uint32_t hostId) const {
  auto it = m_shares.find({meetingId, hostId});
  return it == m_shares.end() ? 0 : it->second.controller;
}

// ---- RTMP side ----

bool ShareRelay::HandleCommand(const Caller& caller, const RtmpCommand& command) {
  // The return value says whose command it was, not whether it succeeded: a refused ticket call
  // also returns true, after an _error reply.
  if (command.name != kTicketCall) return false;
  auto refuse = [&](const std::string& why) {
    Answer(caller.connection, command, false, MakeRtmpStatus("error", "NetConnection.Call.Failed", why));
  };
  if (!caller.admitted) {
    refuse("not in the meeting");
    return true;
  }
  const AMFVariant& roleArgument = command.arguments.size() > 0 ? command.arguments[0] : AMFVariant::Null();
  const AMFVariant& hostArgument = command.arguments.size() > 1 ? command.arguments[1] : AMFVariant::Null();
  if (!roleArgument.IsNumber() || !hostArgument.IsNumber()) {
    refuse("role and host id are numbers");
    return true;
  }
  const int role = roleArgument.AsInt();
  uint32_t hostId = hostArgument.AsUInt();
  if (role == ShareLinkHello::kRoleHost) {
    // For a host, id 0 stands for the caller itself. Caller 7 asking with 0 or 7 gets a ticket for
    // host 7; asking with 9 is refused. A viewer has to name a host, so 0 is refused there.
    if (hostId == 0) hostId = caller.userId;
    if (hostId != caller.userId) {
      refuse("a participant hosts only as itself");
      return true;
    }
  } else if (role != ShareLinkHello::kRoleViewer || hostId == 0) {
    refuse("no such role");
    return true;
  }
  // Whether the share exists is not checked here but in Accept, when the link arrives, since it
  // may start or end in between.
  const std::string ticket = m_tickets.Issue(caller.meetingId, caller.userId, uint8_t(role), hostId,
                                             ShareTicketBook::Clock::now());
  if (ticket.empty()) {
    refuse("too many tickets");
    return true;
  }
  Answer(caller.connection, command, true, AMFVariant(ticket));
  return true;
}

void ShareRelay::OnCallRelayed(const std::string& meetingId, uint32_t senderId, const std::string& name,
                               uint32_t target, const AMFVariant& payload) {
  if (name != "ClientFunc_RemoteControl") return;
  // The sender is looked up as a host, so a participant can change control of its own share and no
  // other.
  Share* share = FindShare({meetingId, senderId});
  if (share == nullptr) return;
  // The payload is the viewer's "locked" flag: false hands control over.
  const bool takenBack = payload.AsBool();
  const bool everybody = target == 0 || target == kTargetEverybodyWithSender;
  if (!takenBack) {
    // Control goes to one named participant. A release addressed to everybody, or to the host
    // itself, leaves the controller as it was.
    if (!everybody && target != senderId) share->controller = target;
  } else if (everybody || target == share->controller) {
    // With 12 in control, a lock sent to 12 or to everybody clears it, while a lock sent to 15
    // leaves 12 in control.
    share->controller = 0;
  }
}

void ShareRelay::OnParticipantLeft(const std::string& meetingId, uint32_t userId) {
  // The tickets go first, so none of them can open a new link for someone who has left.
  m_tickets.DropParticipant(meetingId, userId);
  EndShare({meetingId, userId}, "the host left");
  // Ids are collected before closing because Close erases from m_links, which would invalidate the
  // iterator of the loop.
  std::vector<uint64_t> gone;
  for (auto& [id, link] : m_links)
    if (link->meetingId == meetingId && link->userId == userId) gone.push_back(id);
  for (uint64_t id : gone) Close(id, "the viewer left");
  // Control is also withdrawn in shares of other hosts; otherwise a participant coming back under
  // the same id would still hold it.
  for (auto& [key, share] : m_shares)
    if (key.first == meetingId && share.controller == userId) share.controller = 0;
}

// ---- links ----

void ShareRelay::OnNewConnection() {
  while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
    // Links that have not finished their hello count too. The loop goes on after a refusal so that
    // the remaining pending sockets are also taken from the listener.
    if (m_links.size() >= m_settings.maxLinks) {
      socket->abort();
      delete socket;
      continue;
    }
    auto link = std::make_unique<Link>();
    link->id = m_nextLinkId++;
    link->socket = socket;
    // The listener is the parent of a pending socket; taking it away leaves the link as the owner,
    // until Close or the destructor disposes of it.
    socket->setParent(nullptr);
    socket->setReadBufferSize(kViewerReadBuffer);
    // The handlers capture the id and not the pointer, since the link may be gone by the time a
    // signal or the timer fires; FindLink then returns null.
    const uint64_t id = link->id;
    connect(socket, &QTcpSocket::readyRead, this, [this, id] { OnReadable(id); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, id](qint64 bytes) { OnWritten(id, bytes); });
    connect(socket, &QTcpSocket::disconnected, this, [this, id] { Close(id, "closed by the peer"); });
    m_links[id] = std::move(link);
    QTimer::singleShot(m_settings.helloTimeout, this, [this, id] {
      Link* late = FindLink(id);
      if (late != nullptr && late->phase == Phase::kHello) Close(id, "no hello");
    });
  }
}

ShareRelay::Link* ShareRelay::FindLink(uint64_t id) {
  auto it = m_links.find(id);
  return it == m_links.end() ? nullptr : it->second.get();
}

ShareRelay::Share* ShareRelay::FindShare(const ShareKey& key) {
  auto it = m_shares.find(key);
  return it == m_shares.end() ? nullptr : &it->second;
}

// Checks the bond from both sides: a host link must be the one the share names, and a viewer must
// be in its list. A link replaced by a newer host link therefore finds no share.
ShareRelay::Share* ShareRelay::ShareOf(const Link& link) {
  Share* share = FindShare({link.meetingId, link.hostId});
  if (share == nullptr) return nullptr;
  if (link.phase == Phase::kHost) return share->hostLink == link.id ? share : nullptr;
  return std::find(share->viewers.begin(), share->viewers.end(), link.id) != share->viewers.end() ? share : nullptr;
}

void ShareRelay::OnReadable(uint64_t linkId) {
  Link* link = FindLink(linkId);
  if (link == nullptr) return;
  if (link->phase == Phase::kHello) {
    ReadHello(*link);
    // ReadHello may have closed and destroyed the link, so the old pointer can't be used. If the
    // hello is done, reading goes on at once: bytes that arrived along with it are already
    // buffered and may raise no further readyRead.
    link = FindLink(linkId);
    if (link == nullptr || link->phase == Phase::kHello) return;
  }
  Share* share = ShareOf(*link);
  if (share == nullptr) {
    Close(linkId, "no share");
    return;
  }
  if (link->phase == Phase::kHost)
    ReadHost(*link, *share);
  else
    ReadViewer(*link, *share);
}

void ShareRelay::ReadHello(Link& link) {
  // Peeked, not read: what follows the hello belongs to the sharing protocol.
  const QByteArray bytes = link.socket->peek(qint64(ShareLinkHello::kHeader + ShareLinkHello::kMaxTicket));
  ShareLinkHello::Hello hello;
  size_t used = 0;
  switch (ShareLinkHello::Read(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()),
                               &hello, &used)) {
    case ShareLinkHello::Parse::kIncomplete:
      return;
    case ShareLinkHello::Parse::kMalformed: {
      const char answer = ShareLinkHello::kMalformed;
      link.socket->write(&answer, 1);
      // The link is destroyed by this call, so nothing may use the reference after it. The answer
      // byte written just before is still flushed by Close.
      Close(link.id, "malformed hello");
      return;
    }
    case ShareLinkHello::Parse::kComplete:
      break;
  }
  link.socket->skip(qint64(used));
  // Redeem is the first test below and removes the ticket, so a ticket shown with the wrong role,
  // or by an absent participant, is used up as well.
  ShareTicketBook::Ticket ticket;
  // The ticket's participant must still be in its meeting when the link comes.
  if (!m_tickets.Redeem(hello.ticket, ShareTicketBook::Clock::now(), &ticket) || ticket.role != hello.role
      || (m_isPresent && !m_isPresent(ticket.meetingId, ticket.userId))) {
    const char answer = ShareLinkHello::kBadTicket;
    link.socket->write(&answer, 1);
    Close(link.id, "bad ticket");
    return;
  }
  Accept(link, hello.role, ticket);
}

void ShareRelay::Accept(Link& link, uint8_t role, const ShareTicketBook::Ticket& ticket) {
  link.meetingId = ticket.meetingId;
  link.userId = ticket.userId;
  link.hostId = ticket.hostId;
  const ShareKey key{ticket.meetingId, ticket.hostId};
  const char accepted = ShareLinkHello::kAccepted;
  if (role == ShareLinkHello::kRoleHost) {
    // A host that starts again replaces its earlier share.
    EndShare(key, "the host started again");
    // EndShare has closed the previous host link and its viewers, so this entry starts empty: not
    // ready, nobody in control, no marks pending.
    Share& share = m_shares[key];
    share.hostLink = link.id;
    link.phase = Phase::kHost;
    link.socket->setReadBufferSize(kHostReadBuffer);
    Send(link, &accepted, 1);
    return;
  }
  Share* share = FindShare(key);
  if (share == nullptr) {
    const char answer = ShareLinkHello::kNoShare;
    link.socket->write(&answer, 1);
    Close(link.id, "no such share");
    return;
  }
  // The list also holds viewers that are still in the handshake, so they take up places too.
  if (share->viewers.size() >= m_settings.maxViewersPerShare) {
    const char answer = ShareLinkHello::kShareFull;
    link.socket->write(&answer, 1);
    Close(link.id, "share full");
    return;
  }
  share->viewers.push_back(link.id);
  link.phase = Phase::kViewerWaitHost;
  // The accepted byte has to precede the version that StartViewer sends. If the share isn't ready,
  // the viewer stays in kViewerWaitHost until the host's HostInfo arrives and OnHostMessage starts
  // it.
  Send(link, &accepted, 1);
  if (share->ready) StartViewer(link, *share);
}

void ShareRelay::StartViewer(Link& viewer, Share&) {
  viewer.phase = Phase::kViewerVersion;
  Send(viewer, kVersion55, 12);
}

void ShareRelay::ReadHost(Link& link, Share& share) {
  const uint64_t id = link.id;
  const QByteArray bytes = link.socket->readAll();
  if (!link.hostStream.Feed(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()))) {
    Close(id, link.hostStream.Error());
    return;
  }
  ShareHostStream::Message message;
  for (;;) {
    const ShareHostStream::Result result = link.hostStream.Next(&message);
    // A partial message stays in the stream's buffer and is completed by a later Feed.
    if (result == ShareHostStream::kIncomplete) return;
    if (result == ShareHostStream::kError) {
      Close(id, link.hostStream.Error());
      return;
    }
    OnHostMessage(share, message);
    // Handling a message can close the host link, which ends the share too; both references would
    // then be dangling.
    if (FindLink(id) == nullptr) return;
  }
}

void ShareRelay::OnHostMessage(Share& share, const ShareHostStream::Message& message) {
  const auto* bytes = message.bytes;
  const size_t length = message.length;
  auto eachViewer = [&](auto&& action) {
    // Collect first: a send can close a viewer, which changes the list.
    const std::vector<uint64_t> viewers = share.viewers;
    for (uint64_t id : viewers)
      if (Link* viewer = FindLink(id)) action(*viewer);
  };
  switch (message.kind) {
    case ShareHostStream::kVersion:
      // The relay answers the host's version with its own as a viewer would, without waiting for a
      // real viewer.
      SendUpstream(share, kVersion55, 12, false);
      break;
    case ShareHostStream::kHostInit:
      share.hostInit.assign(reinterpret_cast<const char*>(bytes), length);
      break;
    case ShareHostStream::kHostInfo:
      share.hostInfo.assign(reinterpret_cast<const char*>(bytes), length);
      // HostInfo is the last part of the handshake, so from here on a new viewer can be served
      // entirely from the kept copies.
      share.ready = true;
      eachViewer([&](Link& viewer) {
        if (viewer.phase == Phase::kViewerWaitHost) StartViewer(viewer, share);
      });
      break;
    case ShareHostStream::kFullScreenFlag:
      eachViewer([&](Link& viewer) {
        // Only waiting viewers get the flag. It marks the start of a full refresh, from which a
        // viewer without any earlier picture can begin.
        if (viewer.phase != Phase::kViewerWaitFlag) return;
        viewer.phase = Phase::kViewerStreaming;
        Send(viewer, bytes, length);
      });
      break;
    case ShareHostStream::kPixelFormat:
      share.pixelFormat.assign(reinterpret_cast<const char*>(bytes), length);
      eachViewer([&](Link& viewer) {
        if (viewer.phase == Phase::kViewerStreaming) Send(viewer, bytes, length);
      });
      break;
    case ShareHostStream::kScreenSize:
      // Later viewers get the new size in their HostInit.
      if (share.hostInit.size() >= 4) share.hostInit.replace(0, 4, reinterpret_cast<const char*>(bytes + 2), 4);
      // Viewers in the three phases below already hold a HostInit with the old size. Those in
      // earlier phases have not been sent one yet and will get the patched copy.
      eachViewer([&](Link& viewer) {
        if (viewer.phase == Phase::kViewerWaitRequest || viewer.phase == Phase::kViewerWaitFlag ||
            viewer.phase == Phase::kViewerStreaming)
          Send(viewer, bytes, length);
      });
      break;
    case ShareHostStream::kUpdateHeader:
      eachViewer([&](Link& viewer) {
        if (viewer.phase != Phase::kViewerStreaming) return;
        // Lag is tested at a header and not at a rectangle, so an update that was begun is sent to
        // its end and the viewer's stream is not cut inside one.
        if (size_t(viewer.socket->bytesToWrite()) > m_settings.maxViewerLag) {
          // Too far behind to catch up update by update: skip until a full refresh.
          viewer.phase = Phase::kViewerWaitFlag;
          viewer.waitingSince = std::chrono::steady_clock::now();
          viewer.inUpdate = false;
          SendUpstream(share, &kFullScreenRequest, 1, false);
          return;
        }
        // A header can complete its update by itself; then no rectangles follow and the viewer is
        // not left inside an update.
        viewer.inUpdate = !message.endsUpdate;
        Send(viewer, bytes, length);
      });
      break;
    case ShareHostStream::kRect:
      eachViewer([&](Link& viewer) {
        // A viewer that began streaming in the middle of an update, or was just set to skip, did
        // not get the header, so it must not get the rectangles either.
        if (!viewer.inUpdate) return;
        if (message.endsUpdate) viewer.inUpdate = false;
        Send(viewer, bytes, length);
      });
      break;
    case ShareHostStream::kSequenceMark: {
      // The host measures its link by this probe; the answer waits until what
      // came before it reached every streaming viewer, so the host paces itself
      // to the viewers, not to the relay.
      PendingMark mark;
      // The answer is built now because the message bytes are valid only until the next Feed. It
      // is eight bytes long: the type 32, the mark's byte 1, two zeros, then the mark's bytes 4 to
      // 7 unchanged.
      mark.ack = std::string{char(32), char(bytes[1]), 0, 0, char(bytes[4]), char(bytes[5]), char(bytes[6]),
                             char(bytes[7])};
      eachViewer([&](Link& viewer) {
        // Everything queued for the viewer so far is what must be written: with 5000 bytes queued
        // and 4200 written, the mark waits for 800 more. Bytes queued later don't delay it.
        if (viewer.phase == Phase::kViewerStreaming) mark.reach[viewer.id] = viewer.queued;
      });
      share.marks.push_back(std::move(mark));
      // Called at once because the mark may already be met, for instance when nobody is streaming;
      // no later write would then trigger the answer.
      AnswerMarks(share);
      break;
    }
  }
}

void ShareRelay::ReadViewer(Link& link, Share& share) {
  const uint64_t id = link.id;
  const QByteArray bytes = link.socket->readAll();
  if (link.phase == Phase::kViewerWaitHost) {
    // A viewer speaks only after the relay's version; anything earlier is not a viewer.
    if (!bytes.isEmpty()) Close(id, "viewer spoke before the version");
    return;
  }
  if (!link.viewerStream.Feed(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()))) {
    Close(id, link.viewerStream.Error());
    return;
  }
  ShareViewerStream::Message message;
  for (;;) {
    const ShareViewerStream::Result result = link.viewerStream.Next(&message);
    if (result == ShareViewerStream::kIncomplete) return;
    if (result == ShareViewerStream::kError) {
      Close(id, link.viewerStream.Error());
      return;
    }
    switch (message.type) {
      case ShareViewerStream::kVersionLine:
        // A version line in any other phase is ignored, so HostInit and HostInfo are sent once per
        // link.
        if (link.phase != Phase::kViewerVersion) break;
        link.phase = Phase::kViewerWaitRequest;
        Send(link, share.hostInit.data(), share.hostInit.size());
        Send(link, share.hostInfo.data(), share.hostInfo.size());
        break;
      case ShareViewerStream::kFullScreenRequest:
        // One request upstream per viewer that waits: a viewer that asks again
        // and again does not make the host refresh again and again.
        if (link.phase != Phase::kViewerWaitRequest) break;
        link.phase = Phase::kViewerWaitFlag;
        link.waitingSince = std::chrono::steady_clock::now();
        SendUpstream(share, &kFullScreenRequest, 1, false);
        break;
      case ShareViewerStream::kKeyEvent:
      case ShareViewerStream::kPointerEvent:
      case ShareViewerStream::kRestoreWindows:
        // Checked for each message, so a change of controller takes effect with the next key or
        // pointer event. Controller 0 means nobody; input from others is dropped without closing
        // their link.
        if (share.controller != 0 && link.userId == share.controller)
          SendUpstream(share, message.bytes, message.length, true);
        break;
      default:
        // Formats, encodings, update requests, acknowledgements and cut text
        // are the relay's business with the viewer, not the host's.
        break;
    }
    if (FindLink(id) == nullptr) return;
  }
}

void ShareRelay::Send(Link& link, const void* bytes, size_t length) {
  if (length == 0) return;
  link.socket->write(static_cast<const char*>(bytes), qint64(length));
  // Every accepted link's traffic passes through here, starting with the accepted byte, so queued
  // and written count from the same point and can be compared.
  link.queued += length;
}

void ShareRelay::SendUpstream(Share& share, const void* bytes, size_t length, bool input) {
  Link* host = FindLink(share.hostLink);
  if (host == nullptr) return;
  // Input to a host that does not read is dropped rather than piled up.
  if (input && size_t(host->socket->bytesToWrite()) > m_settings.maxHostBacklog) return;
  Send(*host, bytes, length);
}

void ShareRelay::OnWritten(uint64_t linkId, qint64 bytes) {
  Link* link = FindLink(linkId);
  if (link == nullptr) return;
  link->written += uint64_t(bytes);
  // Marks depend on what viewers have written, so progress on a host link or during a hello can't
  // release any.
  if (link->phase == Phase::kHost || link->phase == Phase::kHello) return;
  if (Share* share = ShareOf(*link)) AnswerMarks(*share);
}

// Answers marks strictly in order: the first one still held back by a viewer stops the loop, even
// if later ones are met. Viewers that have left or are skipping updates no longer hold anything
// back.
void ShareRelay::AnswerMarks(Share& share) {
  while (!share.marks.empty()) {
    const PendingMark& mark = share.marks.front();
    for (const auto& [viewerId, reach] : mark.reach) {
      const Link* viewer = FindLink(viewerId);
      if (viewer != nullptr && viewer->phase == Phase::kViewerStreaming && viewer->written < reach) return;
    }
    // Copied because mark refers to the element that pop_front destroys.
    const std::string ack = mark.ack;
    share.marks.pop_front();
    SendUpstream(share, ack.data(), ack.size(), false);
  }
}

void ShareRelay::Close(uint64_t linkId, const char* why) {
  auto it = m_links.find(linkId);
  if (it == m_links.end()) return;
  // Taken out of the map before anything else, so a nested or repeated Close for this id finds
  // nothing and returns. The link itself is destroyed when this function returns.
  std::unique_ptr<Link> link = std::move(it->second);
  m_links.erase(it);
  qDebug("share: link %llu closed: %s", static_cast<unsigned long long>(linkId), why);
  // Without this, the socket's disconnected signal would come back into Close. The new parent
  // makes sure the socket is deleted with the relay if that goes first.
  link->socket->disconnect(this);
  link->socket->setParent(this);
  // Whatever was queued (a refusal's answer) still goes out; then the socket goes.
  link->socket->disconnectFromHost();
  QTcpSocket* socket = link->socket;
  // A peer that doesn't read could keep the queued bytes, and so the socket, alive indefinitely;
  // after two seconds it is cut off. The socket is the timer's context, so the call is dropped if
  // the socket is already deleted.
  QTimer::singleShot(2000, socket, [socket] { socket->abort(); });
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  // A socket that is already unconnected won't emit disconnected again, so the connection above
  // would not delete it.
  if (socket->state() == QAbstractSocket::UnconnectedState) socket->deleteLater();

  const ShareKey key{link->meetingId, link->hostId};
  Share* share = FindShare(key);
  if (share == nullptr) return;
  if (link->phase == Phase::kHost && share->hostLink == linkId) {
    EndShare(key, "the host link ended");
    return;
  }
  share->viewers.erase(std::remove(share->viewers.begin(), share->viewers.end(), linkId), share->viewers.end());
  // The viewer that left may have been the last one holding back a mark, and no further write of
  // its would release it.
  AnswerMarks(*share);
}

void ShareRelay::EndShare(const ShareKey& key, const char* why) {
  auto it = m_shares.find(key);
  if (it == m_shares.end()) return;
  // Moved out and erased first, so that each Close below finds no share: it neither calls EndShare
  // again nor edits the viewer list being walked.
  const Share share = std::move(it->second);
  m_shares.erase(it);
  Close(share.hostLink, why);
  for (uint64_t viewer : share.viewers) Close(viewer, why);
}
