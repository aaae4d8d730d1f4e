#include "MeetingRoom.h"

#include <algorithm>
#include <cstdlib>

#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QTimer>

#include <string_view>

#include "BusSenderRules.h"
#include "CallSenderRules.h"
#include "InvokeEncoder.h"
#include "MeetingStore.h"
#include "RtmpServerConnection.h"

Q_LOGGING_CATEGORY(lcRoomRefusal, "meetingd.refusal.room")

namespace {
using Handler = void (MeetingRoom::*)(MeetingParticipant&, const RtmpCommand&);

struct CommandRow {
  const char* name;
  Handler handler;
  bool beforePresence;  // allowed before the participant is admitted
};

// The server functions and bus calls the meeting answers.
constexpr CommandRow kCommands[] = {
    {"ServerFunc_EnablePresence", &MeetingRoom::OnEnablePresence, true},
    {"ServerFunc_Heart", &MeetingRoom::OnHeart, true},
    {"ServerFunc_CallClientFunc", &MeetingRoom::OnCallClientFunc, false},
    {"ServerFunc_CallClientFunc2", &MeetingRoom::OnCallClientFunc2, false},
    {"Remote_PubMsg", &MeetingRoom::OnPubMsg, false},
    {"Remote_DelMsg", &MeetingRoom::OnDelMsg, false},
    {"Remote_PubMsgMulti", &MeetingRoom::OnPubMsgMulti, false},
    {"Remote_DelMsgMulti", &MeetingRoom::OnDelMsgMulti, false},
    {"Remote_PushMsgs", &MeetingRoom::OnPushMsgs, false},
    {"Remote_GetUserList", &MeetingRoom::OnGetUserList, false},
    {"Remote_StartRecord", &MeetingRoom::OnStartRecord, false},
    {"Remote_StopRecord", &MeetingRoom::OnStopRecord, false},
    {"ServerFunc_SetClientProperty", &MeetingRoom::OnSetClientProperty, false},
    {"ServerFunc_SetClientPropertyMulti", &MeetingRoom::OnSetClientPropertyMulti, false},
    {"ServerFunc_WBRequestDocs", &MeetingRoom::OnWBRequestDocs, true},
    {"ServerFunc_WBAddDoc", &MeetingRoom::OnWBAddDoc, false},
    {"ServerFunc_WBChange", &MeetingRoom::OnWBChange, false},
    {"ServerFunc_WBRequestSharps", &MeetingRoom::OnWBRequestSharps, false},
    {"ServerFunc_MakeCall", &MeetingRoom::OnMakeCall, false},
    {"ServerFunc_HangUp", &MeetingRoom::OnHangUp, false},
    {"ServerFunc_MakeCallH323", &MeetingRoom::OnMakeCall, false},
    {"ServerFunc_HangUpH323", &MeetingRoom::OnHangUp, false},
    {"ServerFunc_SetH323Video", &MeetingRoom::OnSetH323Video, false},
};

// Invokes only the server itself sends: a relayed call may not take their names.
constexpr std::string_view kServerOnlyInvokes[] = {
    "ClientFunc_EnablePresence", "ClientFunc_UserIn",        "ClientFunc_UserInList",
    "ClientFunc_UserOut",        "ClientFunc_ClientProperty", "ClientFunc_SharpsChange",
    "ClientFunc_SharpsChangeAll", "ClientFunc_DocsAll",      "ClientFunc_AddDoc",
    "ClientFunc_RING",           "ClientFunc_ACTIVE",        "ClientFunc_HANGUP",
    "ClientFunc_H323Connected",  "ClientFunc_H323Hangup",    "ClientFunc_H323Ringing",
};

// The properties a participant may announce about itself.
constexpr std::string_view kClientProperties[] = {
    "m_AudioStatus", "m_VideoStatus", "m_AllowVideoControl", "m_CamList", "m_Orientation", "m_NickName",
};

// The simulated gateway, one row per kind of call.
struct CallKind {
  const char* make;
  const char* hangUp;
  const char* ringing;
  const char* connected;
  const char* hungUp;
  int runtimeType;  // the participant kind the call brings in
};
constexpr CallKind kCallKinds[] = {
    {"ServerFunc_MakeCall", "ServerFunc_HangUp", "ClientFunc_RING", "ClientFunc_ACTIVE", "ClientFunc_HANGUP", 3},
    {"ServerFunc_MakeCallH323", "ServerFunc_HangUpH323", "ClientFunc_H323Ringing", "ClientFunc_H323Connected",
     "ClientFunc_H323Hangup", 4},
};

// A relay target the server resolves: every participant, the sender included.
constexpr uint32_t kTargetEverybodyWithSender = 0xFFFFFFFD;
constexpr size_t kMaxFunctionName = 128;
// The drawings a joiner is sent go in pieces of about this many bytes.
constexpr size_t kDrawingPiece = 256 * 1024;
constexpr size_t kMaxCallAddress = 256;

// The "m_FileID" of a shared file's record, a number or its decimal text; 0 when neither.
int64_t SharedFileId(const AMFVariant& record) {
  const AMFVariant& id = record["m_FileID"];
  if (id.IsNumber()) return id.AsInt64();
  if (id.Type() != VT_String) return 0;
  int64_t value = 0;
  const std::string text = id.AsString();
  for (size_t i = 0; i < text.size() && i < 18 && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// Request items of a participant that leaves are dropped from the kept bus.
// So is the leaver's share: its viewers end with it, and a late joiner must not join it.
const std::vector<std::string> kLeaverItems = {"RequestSpeak", "RequestControl", "RequestOperate", "StartAppShare"};

// Roles as the participant list carries them.
constexpr int kAttendeeType = 0;
constexpr int kChairmanType = 1;
constexpr int kAuditType = 2;

uint64_t Now() { return uint64_t(QDateTime::currentSecsSinceEpoch()); }

const AMFVariant& Argument(const RtmpCommand& command, size_t index) {
  return index < command.arguments.size() ? command.arguments[index] : AMFVariant::Null();
}

size_t EncodedSize(const AMFVariant& value) {
  std::string bytes;
  value.EncodeAMF0(bytes);
  return bytes.size();
}

bool IsClientProperty(const std::string& key) {
  for (auto allowed : kClientProperties)
    if (allowed == key) return true;
  return false;
}

// Display names reach every roster row and log line: text of a bounded
// length, without characters that break a line or reorder the text shown
// after them. "|" and every script are fine.
constexpr size_t kMaxNickNameBytes = 256;

bool IsAcceptableNickName(const AMFVariant& value) {
  if (value.Type() != VT_String) return false;
  const std::string& bytes = value.AsString();
  if (bytes.size() > kMaxNickNameBytes) return false;
  const QString text = QString::fromStdString(bytes);
  if (text.toStdString() != bytes) return false;  // not UTF-8
  for (const char32_t c : text.toUcs4()) {
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Other_Control || category == QChar::Separator_Line ||
        category == QChar::Separator_Paragraph || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
      return false;
  }
  return true;
}

const CallKind* CallKindOf(const std::string& name, bool make) {
  for (const auto& kind : kCallKinds)
    if (name == (make ? kind.make : kind.hangUp)) return &kind;
  return nullptr;
}
}  // namespace

MeetingRoom::MeetingRoom(std::string meetingId, const Settings& settings, MeetingStore& store, QObject* parent)
    : QObject(parent),
      m_meetingId(std::move(meetingId)),
      m_settings(settings),
      m_store(store),
      m_bus(settings.bus),
      m_authority(m_meetingId, settings.chairGrants) {
  m_store.LoadBus(m_meetingId, m_bus);
  m_drawingPump.setInterval(5);
  connect(&m_drawingPump, &QTimer::timeout, this, &MeetingRoom::PumpDrawings);
  // A kept chair names a participant of an earlier run, whose id may come back to somebody else.
  DropChairQuietly();
  // So is a live broadcast: its chairman's leave would have ended it, and
  // the live product offers no command that ends it otherwise.
  DropQuietly({"StartLiveMeeting"});
  m_whiteboardPages = m_store.LoadWhiteboardPages(m_meetingId);
}

MeetingRoom::~MeetingRoom() = default;

int MeetingRoom::RefusalCode() const {
  if (ConnectionCount() >= m_settings.maxParticipants) return 3;
  if (m_bus.Items().count("LockRoom")) return 10;
  return 0;
}

size_t MeetingRoom::ConnectionCount() const {
  size_t count = 0;
  for (const auto& [id, p] : m_participants)
    if (p.connection) ++count;
  return count;
}

size_t MeetingRoom::AdmittedCount() const {
  size_t count = 0;
  for (const auto& [id, p] : m_participants)
    if (p.admitted) ++count;
  return count;
}

void MeetingRoom::AddConnection(RtmpServerConnection& connection, uint32_t userId, const AMFVariant& meetingParam,
                                const std::string& webSession) {
  MeetingParticipant& p = m_participants[userId];
  p.id = userId;
  p.connection = &connection;
  p.webSession = webSession;
  p.meetingParam = meetingParam.Type() == VT_Object && EncodedSize(meetingParam) <= m_settings.maxParamBytes
                       ? meetingParam
                       : AMFVariant::MakeObject();
  // The server's own keys: the id it assigned, never one the client claims,
  // and the role: a chairman only by the roster, so a claimed 1 (or any
  // other number) is an attendee; audit (listen-only) only narrows.
  p.meetingParam["m_MeetBuddyID"] = userId;
  const int claimedType = p.meetingParam["m_UserType"].AsInt();
  p.meetingParam["m_UserType"] = claimedType == kAuditType ? kAuditType : kAttendeeType;
  p.meetingParam.RemoveKey("m_EnablePresence");
  p.listEntry.clear();
}

void MeetingRoom::RemoveConnection(uint32_t userId) {
  MeetingParticipant* p = Find(userId);
  if (!p) return;
  Leave(*p);
  // Calls the leaver placed end with it.
  std::vector<uint32_t> callees;
  for (const auto& [id, other] : m_participants)
    if (other.callKind >= 0 && other.callerId == userId) callees.push_back(id);
  for (uint32_t id : callees)
    if (MeetingParticipant* callee = Find(id)) Leave(*callee);
}

void MeetingRoom::Leave(MeetingParticipant& participant) {
  const uint32_t id = participant.id;
  const bool admitted = participant.admitted;
  m_participants.erase(id);
  m_recordingWatch.Forget(id);
  for (const auto& itemId : m_bus.DropAbout(id, kLeaverItems)) m_store.DeleteBusItem(m_meetingId, itemId);
  if (id == m_authority.ChairmanId()) DropChairQuietly();
  if (m_settings.participantLeft) m_settings.participantLeft(m_meetingId, id);
  // Nobody is left to stop it: the recording ends with the meeting's last participant.
  if (m_participants.empty()) EndRecording();
  if (!admitted) return;
  const AMFVariant parameters = MakeCallParameters({id});
  Broadcast(Invoke("ClientFunc_UserOut", parameters), 0);
}

bool MeetingRoom::IsAdmitted(uint32_t userId) const {
  const MeetingParticipant* p = m_participants.Find(userId);
  return p && p->admitted && p->connection != nullptr;
}

bool MeetingRoom::HandleCommand(uint32_t userId, const RtmpCommand& command) {
  MeetingParticipant* sender = Find(userId);
  if (!sender) return false;
  for (const auto& row : kCommands) {
    if (command.name != row.name) continue;
    if (sender->admitted || row.beforePresence) (this->*row.handler)(*sender, command);
    return true;
  }
  return false;
}

RtmpMessage MeetingRoom::Invoke(const std::string& name, const AMFVariant& parameters) {
  return InvokeEncoder(name).AddParameters(parameters).Take();
}

void MeetingRoom::SendTo(MeetingParticipant& target, const RtmpMessage& message) {
  if (target.connection) target.connection->SendMessage(message);
}

void MeetingRoom::Broadcast(const RtmpMessage& message, uint32_t except) {
  // Collect first: a send can drop a slow peer, which changes the table.
  std::vector<RtmpServerConnection*> targets;
  for (auto& [id, p] : m_participants)
    if (p.admitted && p.connection && id != except) targets.push_back(p.connection);
  for (auto* connection : targets) connection->SendMessage(message);
}

AMFVariant MeetingRoom::ListEntry(const MeetingParticipant& participant) const {
  AMFVariant entry = participant.meetingParam;
  entry["m_MeetBuddyID"] = participant.id;
  entry["m_EnablePresence"] = true;
  return entry;
}

const std::string& MeetingRoom::EncodedListEntry(MeetingParticipant& participant) {
  if (participant.listEntry.empty()) ListEntry(participant).EncodeAMF0(participant.listEntry);
  return participant.listEntry;
}

RtmpMessage MeetingRoom::AdmittedListInvoke(const std::string& name) {
  uint32_t count = 0;
  size_t bytes = 0;
  for (auto& [id, p] : m_participants) {
    if (!p.admitted) continue;
    ++count;
    bytes += EncodedListEntry(p).size();
  }
  InvokeEncoder invoke(name);
  invoke.Reserve(bytes + 16);
  invoke.Add(AMFVariant()).StartArray(count);
  for (auto& [id, p] : m_participants)
    if (p.admitted) invoke.AddEncoded(p.listEntry);
  return invoke.Take();
}

void MeetingRoom::OnEnablePresence(MeetingParticipant& sender, const RtmpCommand&) {
  if (sender.admitted) return;
  const uint64_t now = Now();
  AMFVariant presence = AMFVariant::MakeObject();
  presence["m_CurrentTS"] = uint32_t(now);
  presence["m_MeetBuddyID"] = sender.id;
  presence["m_ResvMark"] = 0;
  presence["m_CtrlMark"] = 0;
  presence["m_FuncMark"] = 0;
  AMFVariant parameters = MakeCallParameters({presence});
  SendTo(sender, Invoke("ClientFunc_EnablePresence", parameters));

  SendTo(sender, AdmittedListInvoke("ClientFunc_UserInList"));

  m_bus.Expire(now);
  parameters[1u] = m_bus.Snapshot();
  SendTo(sender, Invoke("Remote_MsgList", parameters));

  sender.admitted = true;
  const std::string& entry = EncodedListEntry(sender);
  InvokeEncoder userIn("ClientFunc_UserIn");
  userIn.Add(AMFVariant());
  Broadcast(userIn.AddEncoded(entry).Take(), sender.id);
}

void MeetingRoom::OnHeart(MeetingParticipant&, const RtmpCommand&) {
  // The server notes every received byte as a sign of life; nothing to answer.
}

void MeetingRoom::Relay(MeetingParticipant& sender, const RtmpCommand& command, size_t payloadFrom) {
  const AMFVariant& function = Argument(command, 0);
  const std::string name = function.AsString();
  if (function.Type() != VT_String || name.empty() || name.size() > kMaxFunctionName) return;
  for (auto serverOnly : kServerOnlyInvokes)
    if (serverOnly == name) return;
  const uint32_t target = Argument(command, 1).AsUInt();
  MeetingParticipant* recipient = target == 0 || target == kTargetEverybodyWithSender ? nullptr : Find(target);
  if (!MayRelay(sender, name, recipient, Argument(command, payloadFrom))) {
    LogRefusal(sender, name, "relayed call to " + std::to_string(target) + " refused");
    return;
  }
  InvokeEncoder invoke(name);
  invoke.Add(AMFVariant()).Add(AMFVariant(sender.id));  // the server's word on who sent it
  for (size_t i = payloadFrom; i < command.arguments.size(); ++i) invoke.Add(command.arguments[i]);
  if (invoke.Size() > m_settings.maxRelayBytes) return;
  const RtmpMessage message = invoke.Take();
  if (target == 0) {
    Broadcast(message, sender.id);
  } else if (target == kTargetEverybodyWithSender) {
    Broadcast(message, 0);
  } else if (recipient && recipient->admitted) {
    SendTo(*recipient, message);
  } else {
    // The addressee left (or never came): say so, a lost answer is otherwise silent.
    LogRefusal(sender, name + "/absent", "relayed call to " + std::to_string(target) + " dropped: not in the meeting");
  }
  if (m_settings.callRelayed) m_settings.callRelayed(m_meetingId, sender.id, name, target, Argument(command, payloadFrom));
}

bool MeetingRoom::MayRelay(const MeetingParticipant& sender, const std::string& name,
                           const MeetingParticipant* recipient, const AMFVariant& payload) const {
  CallSenderContext context;
  context.senderID = sender.id;
  context.chairmanID = m_authority.ChairmanId();
  context.payload = payload.IsNumber() ? payload.AsInt() : 0;
  context.sameVerifiedAccount = recipient && recipient->admitted && SameVerifiedAccount(sender, *recipient);
  context.senderHoldsRight = HoldsRight(sender, CallRightOf(name));
  // A shared file is announced only by whoever stored it, and withdrawn from
  // the lists by him or the chairman: its row names its owner.
  if (name == "ClientFunc_AddNewFile" && !OwnsFile(sender, payload)) return false;
  if (CallRuleOf(name) == CallRule::AnnouncerOrChairman) context.announcerID = OwnsFile(sender, payload) ? sender.id : 0;
  return MaySendCall(name, context);
}

bool MeetingRoom::HoldsRight(const MeetingParticipant& participant, std::string_view right) const {
  if (right.empty()) return false;
  RightFlags flags;
  auto kept = m_bus.Items().find(std::string(right));
  if (kept != m_bus.Items().end()) {
    const AMFVariant& body = kept->second.item["body"];
    flags.speaker = body["bSpeakerAllow"].AsBool();
    flags.guest = body["bGuestAllow"].AsBool();
    flags.audit = body["bAuditAllow"].AsBool();
  }
  const bool holdsControl = participant.id != 0 && BusAuthority::DataControlHolder(m_bus) == participant.id;
  return RightAllows(flags, UserTypeOf(participant), holdsControl);
}

int MeetingRoom::UserTypeOf(const MeetingParticipant& participant) const {
  if (participant.id != 0 && participant.id == m_authority.ChairmanId()) return kChairmanType;
  return participant.meetingParam["m_UserType"].AsInt() == kAuditType ? kAuditType : kAttendeeType;
}

MeetingStanding MeetingRoom::StandingOf(const StandingQuestion& question) const {
  MeetingStanding standing;
  if (question.session.empty()) return standing;
  for (const auto& [id, p] : m_participants) {
    if (!p.admitted || !p.connection || p.webSession != question.session) continue;
    // A session that reconnected has its newest connection in the roster; the
    // chair, if either holds it, counts.
    if (standing.participantId != 0 && !(id == m_authority.ChairmanId())) continue;
    standing.participantId = id;
    standing.meetingId = std::atoll(m_meetingId.c_str());
    standing.chairman = id == m_authority.ChairmanId();
    standing.holdsRight = HoldsRight(p, question.right);
    standing.nickname = p.meetingParam["m_NickName"].AsString();
  }
  return standing;
}

bool MeetingRoom::OwnsFile(const MeetingParticipant& participant, const AMFVariant& record) const {
  const int64_t fileId = SharedFileId(record);
  return fileId > 0 && !participant.webSession.empty() && m_settings.ownsFile &&
         m_settings.ownsFile(m_meetingId, fileId, participant.webSession);
}

// Two connections of one account: both name the same account and, where the
// server knows the web sessions' logins, each one's session logged in to it
// (an account id in the connect object is only a claim).
bool MeetingRoom::SameVerifiedAccount(const MeetingParticipant& a, const MeetingParticipant& b) const {
  if (a.id == b.id || !a.connection || !b.connection) return false;
  const int64_t account = a.meetingParam["m_BuddyID"].AsInt();
  if (account <= 0 || b.meetingParam["m_BuddyID"].AsInt() != account) return false;
  if (!m_settings.sessionAccount) return true;
  return m_settings.sessionAccount(a.webSession) == account && m_settings.sessionAccount(b.webSession) == account;
}

void MeetingRoom::LogRefusal(const MeetingParticipant& sender, const std::string& cause, const std::string& text) {
  const QString address = sender.connection ? sender.connection->PeerAddress() : QString();
  if (!m_refusalLog.Allow(QString::fromStdString(cause) + u'|' + address)) return;
  qCDebug(lcRoomRefusal, "meeting %s: %s from participant %u at %s: %s", m_meetingId.c_str(), cause.c_str(), sender.id,
          qPrintable(address), text.c_str());
}

void MeetingRoom::OnCallClientFunc(MeetingParticipant& sender, const RtmpCommand& command) { Relay(sender, command, 2); }

void MeetingRoom::OnCallClientFunc2(MeetingParticipant& sender, const RtmpCommand& command) {
  // The save flag after the target is for the server's chat log; receivers get the payload only.
  Relay(sender, command, 3);
}

void MeetingRoom::DropChairQuietly() {
  // The chair and what the clients clear with it when it empties, whatever
  // associatedMsgID the items carried: nobody could unlock the room after.
  DropQuietly({"ChairmanChange", "LockRoom", "ChairmanMode", "SyncVideoMode"});
  m_authority.ClearChair();
}

void MeetingRoom::DropQuietly(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (!m_bus.Items().count(name)) continue;
    AMFVariant record = AMFVariant::MakeObject();
    record["name"] = name;
    record["id"] = name;
    std::vector<AMFVariant> dropped;
    std::string error;
    if (m_bus.Delete(record, 0, dropped, error))
      for (const auto& item : dropped) m_store.DeleteBusItem(m_meetingId, MeetingBus::ItemId(item));
  }
}

BusAuthority::Sender MeetingRoom::AuthoritySender(const MeetingParticipant& sender) const {
  BusAuthority::Sender who;
  who.id = sender.id;
  who.webSession = sender.webSession;
  who.onlyParticipant = AloneButForOwnAccount(sender);
  who.holdsRight = [this, &sender](std::string_view right) { return HoldsRight(sender, right); };
  who.userType = UserTypeOf(sender);
  // A request's own status says nothing (every request carries 1); who
  // holds the control follows from the kept requests as a whole.
  who.holdsControl = sender.id != 0 && BusAuthority::DataControlHolder(m_bus) == sender.id;
  return who;
}

// An earlier connection of the sender's own account is on its way out (the
// newer one sends it away and does not list it), so it does not count as
// company when judging whether the sender is alone.
bool MeetingRoom::AloneButForOwnAccount(const MeetingParticipant& sender) const {
  for (const auto& [id, p] : m_participants) {
    if (!p.admitted || id == sender.id) continue;
    // A claimed account id makes nobody one's own.
    if (!SameVerifiedAccount(sender, p)) return false;
  }
  return true;
}

void MeetingRoom::PublishItems(MeetingParticipant& sender, const AMFVariant& items, bool multi) {
  const uint64_t now = Now();
  const uint32_t chairBefore = m_authority.ChairmanId();
  AMFVariant forwarded = AMFVariant::MakeArray();
  const size_t count = multi ? (items.IsArray() ? items.MapSize() : 0) : 1;
  std::vector<AMFVariant> judged;
  for (size_t i = 0; i < count; ++i) judged.push_back(multi ? items[i] : items);
  if (std::string why; !m_authority.AcceptPublish(judged, AuthoritySender(sender), m_bus, why)) {
    // Neither kept nor forwarded: a batch holding a refused item is dropped whole.
    LogRefusal(sender, "publish", "bus publish refused: " + why);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    const AMFVariant& item = multi ? items[i] : items;
    AMFVariant stored;
    std::string error;
    if (!m_bus.Publish(item, sender.id, now, stored, error)) {
      qDebug("meeting %s: bus item of %u refused: %s", m_meetingId.c_str(), sender.id, error.c_str());
      continue;
    }
    const std::string id = MeetingBus::ItemId(stored);
    m_store.SaveBusItem(m_meetingId, id, stored, m_bus.Items().at(id).expiresAt);
    forwarded.PushToArray(stored);
  }
  // Everybody followed the chairman who gave the chair away: every client
  // stops following by itself, and a later joiner finds nothing to follow.
  if (chairBefore != 0 && m_authority.ChairmanId() != 0 && m_authority.ChairmanId() != chairBefore)
    DropQuietly({"FollowLayout", "FollowVideo"});
  if (forwarded.MapSize() == 0 && !(multi && count == 0)) return;
  const AMFVariant parameters = MakeCallParameters({multi ? forwarded : forwarded[0u]});
  // The publisher hears its own item too: every client runs the same rules over the same sequence.
  Broadcast(Invoke(multi ? "Remote_PubMsgMulti" : "Remote_PubMsg", parameters), 0);
}

void MeetingRoom::DeleteItems(MeetingParticipant& sender, const AMFVariant& items, bool multi) {
  AMFVariant forwarded = AMFVariant::MakeArray();
  const size_t count = multi ? (items.IsArray() ? items.MapSize() : 0) : 1;
  std::vector<AMFVariant> judged;
  for (size_t i = 0; i < count; ++i) judged.push_back(multi ? items[i] : items);
  if (std::string why; !m_authority.AcceptDelete(judged, AuthoritySender(sender), m_bus, why)) {
    LogRefusal(sender, "delete", "bus delete refused: " + why);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    std::vector<AMFVariant> records;
    std::string error;
    if (!m_bus.Delete(multi ? items[i] : items, sender.id, records, error)) continue;
    for (auto& record : records) {
      m_store.DeleteBusItem(m_meetingId, MeetingBus::ItemId(record));
      m_store.EndBallot(m_meetingId, record);
      forwarded.PushToArray(std::move(record));
    }
  }
  if (forwarded.MapSize() == 0 && !(multi && count == 0)) return;
  if (multi || forwarded.MapSize() > 1)
    Broadcast(Invoke("Remote_DelMsgMulti", MakeCallParameters({forwarded})), 0);
  else
    Broadcast(Invoke("Remote_DelMsg", MakeCallParameters({forwarded[0u]})), 0);
}

void MeetingRoom::OnPubMsg(MeetingParticipant& sender, const RtmpCommand& command) {
  PublishItems(sender, Argument(command, 0), false);
}
void MeetingRoom::OnDelMsg(MeetingParticipant& sender, const RtmpCommand& command) {
  DeleteItems(sender, Argument(command, 0), false);
}
void MeetingRoom::OnPubMsgMulti(MeetingParticipant& sender, const RtmpCommand& command) {
  PublishItems(sender, Argument(command, 0), true);
}
void MeetingRoom::OnDelMsgMulti(MeetingParticipant& sender, const RtmpCommand& command) {
  DeleteItems(sender, Argument(command, 0), true);
}

void MeetingRoom::ExpireBusItems() {
  const std::vector<AMFVariant> expired = m_bus.Expire(Now());
  for (const auto& item : expired) {
    m_store.DeleteBusItem(m_meetingId, MeetingBus::ItemId(item));
    m_store.EndBallot(m_meetingId, item);
    const AMFVariant parameters = MakeCallParameters({item});
    Broadcast(Invoke("Remote_DelMsg", parameters), 0);
  }
}

void MeetingRoom::OnPushMsgs(MeetingParticipant&, const RtmpCommand&) {
  // A live broadcast (re)starts: the recording gets the meeting state as it stands.
  m_store.AddRecordingSnapshot(m_meetingId, m_bus.Snapshot());
}

void MeetingRoom::OnGetUserList(MeetingParticipant& sender, const RtmpCommand&) {
  SendTo(sender, AdmittedListInvoke("Remote_GetUserList"));
}

void MeetingRoom::OnStartRecord(MeetingParticipant& sender, const RtmpCommand& command) {
  if (!MayRecord(sender)) return;
  if (m_store.CountRecordings(m_meetingId, true) > 0) return;  // one recording at a time
  m_store.StartRecording(m_meetingId, sender.id, Argument(command, 0));
  m_recordingClock.start();
  if (m_settings.recordingStarted) m_settings.recordingStarted(m_meetingId);
  m_store.AddRecordingSnapshot(m_meetingId, m_bus.Snapshot());
  // A camera nobody watches is not published: the recording watches them all.
  m_recordingWatch.Start();
  std::vector<uint32_t> present;
  for (const auto& [id, p] : m_participants)
    if (p.admitted && p.connection) present.push_back(id);
  for (uint32_t id : present) WatchForRecording(id);
}

void MeetingRoom::WatchForRecording(uint32_t participantId) {
  const MeetingParticipant* participant = Find(participantId);
  if (!participant) return;
  const auto [first, end] = m_recordingWatch.Update(participantId, RecordingWatch::CamerasOf(participant->meetingParam));
  // Found again for each send: a send past the output bound can drop the connection.
  for (int camera = first; camera < end; ++camera)
    if (MeetingParticipant* p = Find(participantId))
      SendTo(*p, Invoke("ClientFunc_WatchBuddyVideo", MakeCallParameters({RecordingWatch::kWatcherId, camera})));
}

void MeetingRoom::OnStopRecord(MeetingParticipant& sender, const RtmpCommand&) {
  if (MayRecord(sender)) EndRecording();
}

bool MeetingRoom::MayRecord(const MeetingParticipant& sender) const {
  return m_authority.ChairmanId() == 0 || m_authority.ChairmanId() == sender.id;
}

void MeetingRoom::EndRecording() {
  // A stop without a running recording changes nothing.
  if (m_store.CountRecordings(m_meetingId, true) == 0) return;
  // A recording started before the server restarted has no clock here: the
  // store measures it from its start time.
  const int64_t durationMs = m_recordingClock.isValid() ? m_recordingClock.elapsed() : -1;
  m_recordingClock.invalidate();
  int64_t recordId = 0;
  m_store.StopRecording(m_meetingId, durationMs, &recordId);
  if (m_settings.recordingEnded) m_settings.recordingEnded(m_meetingId, recordId);
  // The cameras go back to being published only for those who watch them.
  for (const auto& [id, cameras] : m_recordingWatch.Stop())
    for (int camera = 0; camera < cameras; ++camera)
      if (MeetingParticipant* p = Find(id))
        SendTo(*p, Invoke("ClientFunc_UnWatchBuddyVideo", MakeCallParameters({RecordingWatch::kWatcherId, camera})));
}

void MeetingRoom::OnSetClientProperty(MeetingParticipant& sender, const RtmpCommand& command) {
  AMFVariant properties = AMFVariant::MakeObject();
  properties[Argument(command, 0).AsString()] = Argument(command, 1);
  RtmpCommand multi;
  multi.arguments.push_back(properties);
  OnSetClientPropertyMulti(sender, multi);
}

void MeetingRoom::OnSetClientPropertyMulti(MeetingParticipant& sender, const RtmpCommand& command) {
  const AMFVariant& properties = Argument(command, 0);
  if (properties.Type() != VT_Object || EncodedSize(properties) > m_settings.maxParamBytes) return;
  AMFVariant announced = AMFVariant::MakeObject();
  for (const auto& [key, value] : properties) {
    if (!IsClientProperty(key)) continue;
    if (key == "m_NickName" && !IsAcceptableNickName(value)) {
      qDebug("meetingd: participant %u: a display name that is not plain text of at most %zu bytes was ignored",
             sender.id, kMaxNickNameBytes);
      continue;
    }
    sender.meetingParam[key] = value;
    announced[key] = value;
  }
  if (announced.MapSize() == 0) return;
  sender.listEntry.clear();
  const uint32_t senderId = sender.id;
  announced["id"] = senderId;
  const AMFVariant parameters = MakeCallParameters({announced});
  Broadcast(Invoke("ClientFunc_ClientProperty", parameters), senderId);
  // A camera announced while the meeting records is watched by the recording too.
  if (m_recordingWatch.Running() && (announced.HasKey("m_VideoStatus") || announced.HasKey("m_CamList")))
    WatchForRecording(senderId);
}

void MeetingRoom::OnWBRequestDocs(MeetingParticipant& sender, const RtmpCommand&) {
  const AMFVariant parameters = MakeCallParameters({m_whiteboardPages});
  SendTo(sender, Invoke("ClientFunc_DocsAll", parameters));
}

void MeetingRoom::OnWBAddDoc(MeetingParticipant& sender, const RtmpCommand&) {
  if (m_whiteboardPages >= 10000) return;
  ++m_whiteboardPages;
  m_store.SaveWhiteboardPages(m_meetingId, m_whiteboardPages);
  Broadcast(Invoke("ClientFunc_AddDoc", MakeCallParameters({})), sender.id);
}

std::pair<int64_t, int64_t> MeetingRoom::CurrentPage() const {
  auto it = m_bus.Items().find("ShowPage");
  if (it == m_bus.Items().end()) return {0, 1};
  const AMFVariant& body = it->second.item["body"];
  return {body["m_FileID"].AsInt64(), body["m_curPageNum"].AsInt64()};
}

void MeetingRoom::OnWBChange(MeetingParticipant& sender, const RtmpCommand& command) {
  const AMFVariant& change = Argument(command, 0);
  if (change.Type() != VT_Object || EncodedSize(change) > m_settings.maxRelayBytes) return;
  const std::string type = change["eventType"].AsString();
  // A drawing belongs to the page its record names; a record without one
  // (an older movie) to the page shown.
  auto [fileId, page] = CurrentPage();
  if (change["m_FileID"].IsNumber() && change["m_curPageNum"].IsNumber()) {
    fileId = change["m_FileID"].AsInt64();
    page = change["m_curPageNum"].AsInt64();
  }
  if (type == "docAdd") {
    m_store.SaveDocument(m_meetingId, change["m_FileID"].AsInt64(), change);
  } else if (type == "docRemove") {
    m_store.DeleteDocument(m_meetingId, change["m_FileID"].AsInt64());
  } else if (type == "shapeDel") {
    m_store.DeleteShape(m_meetingId, fileId, page, change["shapeID"].AsString());
  } else if (type == "pageClear") {
    m_store.ClearPage(m_meetingId, fileId, page);
  } else if (!m_store.AddShapeChange(m_meetingId, fileId, page, change)) {
    // The meeting keeps no more drawings; the others still see this one live.
    LogRefusal(sender, "drawings", "the meeting's drawings are at their bound; not kept");
  }
  const AMFVariant parameters = MakeCallParameters({change});
  Broadcast(Invoke("ClientFunc_SharpsChange", parameters), sender.id);
}

void MeetingRoom::OnWBRequestSharps(MeetingParticipant& sender, const RtmpCommand&) {
  // Every page's drawings as they stand now, so a late joiner has them
  // whichever page it opens; the ones made from here on reach it live. One
  // request at a time: its pieces are still on their way.
  if (m_drawingsToSend.count(sender.id) != 0) return;
  DrawingsToSend sending{0, m_store.LastShapeChangeId(m_meetingId)};
  if (SendDrawingPiece(sender, sending)) return;
  m_drawingsToSend[sender.id] = sending;
  if (!m_drawingPump.isActive()) m_drawingPump.start();
}

bool MeetingRoom::SendDrawingPiece(MeetingParticipant& participant, DrawingsToSend& sending) {
  const bool first = sending.sentUpTo == 0;
  AMFVariant changes = AMFVariant::MakeArray();
  if (sending.upTo > sending.sentUpTo) {
    for (auto& change : m_store.LoadShapeChangesAfter(m_meetingId, sending.sentUpTo, sending.upTo, kDrawingPiece,
                                                      &sending.sentUpTo))
      changes.PushToArray(std::move(change));
  }
  // Each piece is a whole "ClientFunc_SharpsChangeAll": the client draws
  // every record it holds in order, so several pieces draw what one would.
  // A meeting without drawings still answers once.
  if (changes.MapSize() > 0 || first) SendTo(participant, Invoke("ClientFunc_SharpsChangeAll", MakeCallParameters({changes})));
  return sending.sentUpTo >= sending.upTo;
}

void MeetingRoom::PumpDrawings() {
  for (auto it = m_drawingsToSend.begin(); it != m_drawingsToSend.end();) {
    MeetingParticipant* participant = Find(it->first);
    if (!participant || !participant->connection) {
      it = m_drawingsToSend.erase(it);
      continue;
    }
    // The next piece once the last has (nearly) gone out: a joiner that
    // does not read holds one piece, and the loop's turn costs one piece.
    if (participant->connection->PendingOutput() > qint64(kDrawingPiece)) {
      ++it;
      continue;
    }
    it = SendDrawingPiece(*participant, it->second) ? m_drawingsToSend.erase(it) : std::next(it);
  }
  if (m_drawingsToSend.empty()) m_drawingPump.stop();
}

void MeetingRoom::OnMakeCall(MeetingParticipant& sender, const RtmpCommand& command) {
  const CallKind* kind = CallKindOf(command.name, true);
  if (!kind) return;
  const std::string address = Argument(command, 0).AsString();
  const std::string nickname = Argument(command, 1).AsString();
  const AMFVariant parameters = MakeCallParameters({});
  if (address.empty() || address.size() > kMaxCallAddress || nickname.size() > kMaxCallAddress || !m_allocateId) {
    SendTo(sender, Invoke(kind->hungUp, parameters));
    return;
  }
  SendTo(sender, Invoke(kind->ringing, parameters));
  const uint32_t callerId = sender.id;
  const int kindRow = int(kind - kCallKinds);
  // The far end answers after a while, as a gateway's callee would.
  QTimer::singleShot(m_settings.callAnswerDelayMs, this, [this, callerId, kindRow, address, nickname] {
    MeetingParticipant* caller = Find(callerId);
    if (!caller) return;
    const CallKind& kind = kCallKinds[kindRow];
    SendTo(*caller, Invoke(kind.connected, MakeCallParameters({})));
    const uint32_t id = m_allocateId();
    MeetingParticipant& callee = m_participants[id];
    callee.id = id;
    callee.admitted = true;
    callee.callerId = callerId;
    callee.callAddress = address;
    callee.callKind = kindRow;
    callee.meetingParam = AMFVariant::MakeObject();
    callee.meetingParam["m_ClientType"] = 0;
    callee.meetingParam["m_RuntimeType"] = kind.runtimeType;
    callee.meetingParam["m_NickName"] = nickname.empty() ? address : nickname;
    callee.meetingParam["m_UserType"] = 0;
    callee.meetingParam["m_BuddyID"] = 0;
    // The dialled address names the call: a hang-up from the user list sends it back.
    callee.meetingParam["m_telNumber"] = address;
    Broadcast(Invoke("ClientFunc_UserIn", MakeCallParameters({ListEntry(callee)})), 0);
  });
}

void MeetingRoom::OnHangUp(MeetingParticipant& sender, const RtmpCommand& command) {
  const CallKind* kind = CallKindOf(command.name, false);
  if (!kind) return;
  const int kindRow = int(kind - kCallKinds);
  const std::string address = Argument(command, 0).AsString();
  MeetingParticipant* call = nullptr;
  for (auto& [id, p] : m_participants) {
    if (p.callKind == kindRow && p.callAddress == address) {
      call = &p;
      break;
    }
  }
  CallSenderContext context;
  context.senderID = sender.id;
  context.chairmanID = m_authority.ChairmanId();
  context.callerID = call ? call->callerId : 0;
  if (call && !MaySendCall(command.name, context)) {
    LogRefusal(sender, command.name, "refused");
    return;
  }
  SendTo(sender, Invoke(kind->hungUp, MakeCallParameters({})));
  if (call) Leave(*call);
}

void MeetingRoom::OnSetH323Video(MeetingParticipant& sender, const RtmpCommand& command) {
  CallSenderContext context;
  context.senderID = sender.id;
  context.chairmanID = m_authority.ChairmanId();
  if (!MaySendCall(command.name, context)) {
    LogRefusal(sender, command.name, "refused");
    return;
  }
  // The simulated terminal sends no video; the request is accepted and has no effect.
}
