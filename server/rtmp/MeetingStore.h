#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "AMFVariant.h"
#include "WalCheckpointer.h"

class MeetingBus;

// The RTMP application's tables in the server's SQLite database (all named
// rtmp_...), on a connection of its own. Every statement binds its values.
class MeetingStore {
 public:
  MeetingStore();
  ~MeetingStore();
  MeetingStore(const MeetingStore&) = delete;
  MeetingStore& operator=(const MeetingStore&) = delete;

  bool Open(const QString& path, QString* error);
  bool IsOpen() const { return m_open; }

  void LoadBus(const std::string& meetingId, MeetingBus& bus);
  void SaveBusItem(const std::string& meetingId, const std::string& itemId, const AMFVariant& item, uint64_t expiresAt);
  void DeleteBusItem(const std::string& meetingId, const std::string& itemId);

  uint32_t LoadWhiteboardPages(const std::string& meetingId);
  void SaveWhiteboardPages(const std::string& meetingId, uint32_t pages);
  void SaveDocument(const std::string& meetingId, int64_t fileId, const AMFVariant& record);
  void DeleteDocument(const std::string& meetingId, int64_t fileId);
  // The drawings one meeting keeps, at most: so many, and so many bytes in
  // all, whatever the meeting's participants send.
  static constexpr int64_t kMaxDrawings = 20000;
  static constexpr int64_t kMaxDrawingBytes = 16 << 20;
  // False (nothing kept) when the drawing would take the meeting past its bounds.
  bool AddShapeChange(const std::string& meetingId, int64_t fileId, int64_t page, const AMFVariant& change);
  // The drawings made after the one of id `afterId` (0: from the first) up
  // to the one of id `upToId`, in the order they were made, about `maxBytes`
  // of them (at least one); the last one's id in *lastId. Empty when none is left.
  std::vector<AMFVariant> LoadShapeChangesAfter(const std::string& meetingId, int64_t afterId, int64_t upToId,
                                                size_t maxBytes, int64_t* lastId);
  // The id of the meeting's latest drawing, 0 for none.
  int64_t LastShapeChangeId(const std::string& meetingId);
  // Drops the drawing with that shape id from its page; returns how many went.
  int DeleteShape(const std::string& meetingId, int64_t fileId, int64_t page, const std::string& shapeId);
  void ClearPage(const std::string& meetingId, int64_t fileId, int64_t page);

  int64_t StartRecording(const std::string& meetingId, uint32_t userId, const AMFVariant& page);
  // Ends the meeting's running recording and lists it among the meeting's
  // records (name: the meeting's name and the start time; length in ms;
  // durationMs below 0 measures it from the stored start), its id in
  // `recordId` (0 when it is not listed). False when none ran.
  bool StopRecording(const std::string& meetingId, int64_t durationMs, int64_t* recordId = nullptr);
  void AddRecordingSnapshot(const std::string& meetingId, const AMFVariant& bus);
  int CountRecordings(const std::string& meetingId, bool runningOnly);
  // A running vote whose "BeginBallot" left the bus (stopped, timed out,
  // expired) is ended, before anybody hears of it: a list fetched on that
  // news already shows the vote ended.
  void EndBallot(const std::string& meetingId, const AMFVariant& item);

 private:
  bool Exec(const char* sql, const std::vector<QVariant>& values);
  struct DrawingTotals {
    int64_t count = 0;
    int64_t bytes = 0;
  };
  // A meeting's drawings as the database holds them, counted once and kept
  // up to date by additions; a removal forgets them until they are asked again.
  DrawingTotals& TotalsOf(const std::string& meetingId);
  std::unordered_map<std::string, DrawingTotals> m_drawingTotals;
  QString m_connection;
  bool m_open = false;
  std::shared_ptr<WalCheckpointer> m_checkpointer;
};
