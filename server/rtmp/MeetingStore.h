#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "AMFVariant.h"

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
  void AddShapeChange(const std::string& meetingId, int64_t fileId, int64_t page, const AMFVariant& change);
  std::vector<AMFVariant> LoadShapeChanges(const std::string& meetingId, int64_t fileId, int64_t page);
  // Every page's drawings, in the order they were made.
  std::vector<AMFVariant> LoadAllShapeChanges(const std::string& meetingId);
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
  QString m_connection;
  bool m_open = false;
};
