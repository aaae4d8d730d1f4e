#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "AMFVariant.h"
#include "AddressLogLimiter.h"
#include "BusAuthority.h"
#include "MeetingBus.h"
#include "MeetingParticipant.h"
#include "MeetingStanding.h"
#include "ParticipantTable.h"
#include "RecordingWatch.h"
#include "RtmpCommand.h"

class ChairGrants;
class MeetingStore;
class RtmpServerConnection;

// One hosted meeting: its participants, presence, the relay of client calls,
// the message bus, client properties, whiteboard state, server recording and
// the simulated telephone/H.323 gateway. Everything runs on the server's Qt
// thread.
class MeetingRoom : public QObject {
  Q_OBJECT

 public:
  struct Settings {
    MeetingBus::Limits bus;
    size_t maxParticipants = 1000;
    size_t maxParamBytes = 8 * 1024;
    size_t maxRelayBytes = 256 * 1024;
    int callAnswerDelayMs = 1000;
    // Chair password grants from the web service; null: meetings without chair password.
    ChairGrants* chairGrants = nullptr;
    // The account a web session logged in to (0 for a guest or an unknown
    // session); null: the account ids the connections name are taken as they are.
    std::function<int64_t(const std::string& session)> sessionAccount;
    // Whether the web session stored the shared file of the meeting (or a
    // session of its logged-in account did), as the file's row says; null:
    // nobody owns any file, so only the chairman withdraws one.
    std::function<bool(const std::string& meetingId, int64_t fileId, const std::string& session)> ownsFile;
    // Told of every client call the room relayed (the sharing relay follows
    // remote control by it) and of every participant that left.
    std::function<void(const std::string& meetingId, uint32_t sender, const std::string& name, uint32_t target,
                       const AMFVariant& payload)>
        callRelayed;
    std::function<void(const std::string& meetingId, uint32_t userId)> participantLeft;
    // A server recording started, and ended listed under the record id the
    // web service gives it (0 when it is not listed): the media is kept meanwhile.
    std::function<void(const std::string& meetingId)> recordingStarted;
    std::function<void(const std::string& meetingId, int64_t recordId)> recordingEnded;
  };

  MeetingRoom(std::string meetingId, const Settings& settings, MeetingStore& store, QObject* parent = nullptr);
  ~MeetingRoom() override;

  const std::string& MeetingId() const { return m_meetingId; }
  // Why a new connection may not join (RTMP "application" code: 3 full, 10 locked), or 0.
  int RefusalCode() const;
  // `webSession` is the web-service session the connect information names.
  void AddConnection(RtmpServerConnection& connection, uint32_t userId, const AMFVariant& meetingParam,
                     const std::string& webSession = {});
  // Tells the others when the participant was admitted.
  void RemoveConnection(uint32_t userId);
  // False when the name is not one of the room's commands.
  bool HandleCommand(uint32_t userId, const RtmpCommand& command);
  void ExpireBusItems();

  size_t ConnectionCount() const;
  // Who the web session is in this meeting: its admitted connection, whether
  // the roster holds it as chairman, and the right asked about.
  MeetingStanding StandingOf(const StandingQuestion& question) const;
  // The role the server gives a participant: 1 the roster's chairman, 2 an
  // audit (listen-only) participant as its meeting address asked, else 0.
  int UserTypeOf(const MeetingParticipant& participant) const;

  // Nobody in it, connected or dialled in: its state is all in the store.
  bool IsEmpty() const { return m_participants.empty(); }
  size_t AdmittedCount() const;
  bool AloneButForOwnAccount(const MeetingParticipant& sender) const;
  // Connected and past presence; only such participants publish and play.
  bool IsAdmitted(uint32_t userId) const;
  const MeetingBus& Bus() const { return m_bus; }
  // The chairman by the last accepted "ChairmanChange"; 0 for none.
  uint32_t ChairmanId() const { return m_authority.ChairmanId(); }

  // Meeting user ids are unique across the server; gateway participants take theirs here.
  void SetIdAllocator(std::function<uint32_t()> allocator) { m_allocateId = std::move(allocator); }

  // Handlers of the command table.
  void OnEnablePresence(MeetingParticipant& sender, const RtmpCommand& command);
  void OnHeart(MeetingParticipant& sender, const RtmpCommand& command);
  void OnCallClientFunc(MeetingParticipant& sender, const RtmpCommand& command);
  void OnCallClientFunc2(MeetingParticipant& sender, const RtmpCommand& command);
  void OnPubMsg(MeetingParticipant& sender, const RtmpCommand& command);
  void OnDelMsg(MeetingParticipant& sender, const RtmpCommand& command);
  void OnPubMsgMulti(MeetingParticipant& sender, const RtmpCommand& command);
  void OnDelMsgMulti(MeetingParticipant& sender, const RtmpCommand& command);
  void OnPushMsgs(MeetingParticipant& sender, const RtmpCommand& command);
  void OnGetUserList(MeetingParticipant& sender, const RtmpCommand& command);
  void OnStartRecord(MeetingParticipant& sender, const RtmpCommand& command);
  void OnStopRecord(MeetingParticipant& sender, const RtmpCommand& command);
  void OnSetClientProperty(MeetingParticipant& sender, const RtmpCommand& command);
  void OnSetClientPropertyMulti(MeetingParticipant& sender, const RtmpCommand& command);
  void OnWBRequestDocs(MeetingParticipant& sender, const RtmpCommand& command);
  void OnWBAddDoc(MeetingParticipant& sender, const RtmpCommand& command);
  void OnWBChange(MeetingParticipant& sender, const RtmpCommand& command);
  void OnWBRequestSharps(MeetingParticipant& sender, const RtmpCommand& command);
  void OnMakeCall(MeetingParticipant& sender, const RtmpCommand& command);
  void OnHangUp(MeetingParticipant& sender, const RtmpCommand& command);
  void OnSetH323Video(MeetingParticipant& sender, const RtmpCommand& command);

 private:
  struct DrawingsToSend {
    int64_t sentUpTo = 0;
    int64_t upTo = 0;
  };
  void Relay(MeetingParticipant& sender, const RtmpCommand& command, size_t payloadFrom);
  // `recipient`: the one participant the call goes to, if it names one who is here.
  bool MayRelay(const MeetingParticipant& sender, const std::string& name, const MeetingParticipant* recipient,
                const AMFVariant& payload) const;
  bool SameVerifiedAccount(const MeetingParticipant& a, const MeetingParticipant& b) const;
  // The participant's web session stored the shared file the record names.
  bool OwnsFile(const MeetingParticipant& participant, const AMFVariant& record) const;
  // The participant holds that right by the kept right item, its user type
  // and whether it holds the control right, as the clients' rights table reads them.
  bool HoldsRight(const MeetingParticipant& participant, std::string_view right) const;
  void SendTo(MeetingParticipant& target, const RtmpMessage& message);
  // A refused call or item, logged once per cause and address.
  void LogRefusal(const MeetingParticipant& sender, const std::string& cause, const std::string& text);
  // To every admitted participant with a connection, except `except` (0: nobody).
  void Broadcast(const RtmpMessage& message, uint32_t except);
  static RtmpMessage Invoke(const std::string& name, const AMFVariant& parameters);
  AMFVariant ListEntry(const MeetingParticipant& participant) const;
  const std::string& EncodedListEntry(MeetingParticipant& participant);
  // [null, descriptions of every admitted participant], encoded once per entry.
  RtmpMessage AdmittedListInvoke(const std::string& name);
  void Leave(MeetingParticipant& participant);
  void PublishItems(MeetingParticipant& sender, const AMFVariant& items, bool multi);
  void DeleteItems(MeetingParticipant& sender, const AMFVariant& items, bool multi);
  std::pair<int64_t, int64_t> CurrentPage() const;
  MeetingParticipant* Find(uint32_t id) { return m_participants.Find(id); }
  // Drops the chair and the items that hang on it without telling anybody:
  // every client clears them itself when the chairman leaves.
  void DropChairQuietly();
  // Drops the kept items of those ids and their dependants without telling anybody.
  void DropQuietly(std::initializer_list<const char*> names);
  BusAuthority::Sender AuthoritySender(const MeetingParticipant& sender) const;
  // The chairman, or anybody while the meeting has none (as for the recording's bus item).
  bool MayRecord(const MeetingParticipant& sender) const;
  // Ends the running recording, if any, and lists it among the meeting's records.
  void EndRecording();
  // The next piece of the drawings the participant asked for; true when they are all out.
  bool SendDrawingPiece(MeetingParticipant& participant, DrawingsToSend& sending);
  void PumpDrawings();
  // While the meeting records: asks the participant to publish the cameras
  // it announced and the recording has not asked for yet.
  void WatchForRecording(uint32_t participantId);

  std::string m_meetingId;
  Settings m_settings;
  MeetingStore& m_store;
  MeetingBus m_bus;
  BusAuthority m_authority;
  ParticipantTable m_participants;
  uint32_t m_whiteboardPages = 1;
  // Drawings on their way to participants who asked for them, a piece at a
  // time as each one's connection drains: where each one stands.
  std::map<uint32_t, DrawingsToSend> m_drawingsToSend;
  QTimer m_drawingPump;
  std::function<uint32_t()> m_allocateId;
  // Runs while this room records; the listed length is measured with it.
  QElapsedTimer m_recordingClock;
  // The cameras the running recording asked to be published.
  RecordingWatch m_recordingWatch;
  AddressLogLimiter m_refusalLog{std::chrono::minutes(10)};
};
