#pragma once
// One participant of the meeting: identifiers, role, display name, device and
// right statuses, per-camera video state and, on the local participant's own
// record, who watches each of its cameras. A plain data holder, used on the UI
// thread only. Records live in CParticipantManager, which owns them.

#include "AMFVariant.h"
#include "UserInfo.h"

#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CParticipant
{
public:
    // Role codes of m_UserType.
    static constexpr int kAttendee = 0;
    static constexpr int kChairman = 1;
    static constexpr int kAudit = 2;

    CParticipant();
    // From a MeetingParam map; a missing key reads as 0 or empty, and a role
    // of 1 arrives as 0: only the bus makes a participant chairman.
    explicit CParticipant(const AMFVariant& meetingParam);

    // {"m_ClientType", "m_RuntimeType", "m_NickName" (UTF-8), "m_UserType",
    // "m_BuddyID"}: the participant as the connect object describes it.
    AMFVariant ToMeetingParam() const;
    // The bus's participant record (camera 0's status).
    UserInfo ToUserInfo() const;

    void SetMeetBuddyID(uint32_t id) { m_MeetBuddyID = id; }
    uint32_t GetMeetBuddyID() const { return m_MeetBuddyID; }
    void SetUserType(int type) { m_UserType = type; }
    int GetUserType() const { return m_UserType; }
    void SetNickName(const QString& name) { m_NickName = name; }
    QString GetNickName() const { return m_NickName; }
    void SetAudioStatus(int status) { m_AudioStatus = status; }
    int GetAudioStatus() const { return m_AudioStatus; }
    void SetPublishedAudio(int status) { m_PublishedAudio = status; }
    int GetPublishedAudio() const { return m_PublishedAudio; }
    void SetControlStatus(int status) { m_ControlStatus = status; }
    int GetControlStatus() const { return m_ControlStatus; }
    void SetOperateStatus(int status) { m_nOperateStatus = status; }
    int GetOperateStatus() const { return m_nOperateStatus; }
    void SetAllowVideoControl(bool allow) { m_AllowVideoControl = allow; }
    bool GetAllowVideoControl() const { return m_AllowVideoControl; }
    void SetVideoPicture(bool picture) { m_bVideoPicture = picture; }
    bool GetVideoPicture() const { return m_bVideoPicture; }
    void SetBuddyID(uint32_t id) { m_BuddyID = id; }
    uint32_t GetBuddyID() const { return m_BuddyID; }
    void SetRollCallAnswered(bool answered) { m_bNamed = answered; }
    bool GetRollCallAnswered() const { return m_bNamed; }
    void SetFeedBack(const QString& text) { m_strFeedBack = text; }
    QString GetFeedBack() const { return m_strFeedBack; }
    void SetPictureName(const QString& name) { m_PictureName = name; }
    QString GetPictureName() const { return m_PictureName; }
    void SetPrivateChatOpen(bool open) { m_bPrivateChat = open; }
    bool IsPrivateChatOpen() const { return m_bPrivateChat; }
    void SetLiveUser(bool live) { m_bLiveUser = live; }
    bool IsLiveUser() const { return m_bLiveUser; }
    void SetOrientation(int orientation) { m_Orientation = orientation; }
    int GetOrientation() const { return m_Orientation; }
    uint32_t GetRuntimeType() const { return m_RuntimeType; }
    int GetVideoID() const { return m_VideoID; }
    std::string GetTelNumber() const { return m_telNumber; }

    bool IsChairman() const { return m_UserType == kChairman; }
    // There is no way back: a record is the local one for its whole life.
    void SetLocal() { m_bLocal = true; }
    bool IsLocal() const { return m_bLocal; }

    // Per camera; a camera without an entry reads as 0 / false.
    void SetVideoStatus(int status, int camera) { m_mapVideoStatus[camera] = status; }
    int GetVideoStatus(int camera) const;
    void SetSyncWatched(bool watched, int camera) { m_mapSyncWatched[camera] = watched; }
    bool IsSyncWatched(int camera) const;
    // Cameras 0 .. n-1 get status 1, then the list is kept; higher cameras of
    // an earlier, longer list keep their status.
    void SetCamList(const AMFVariant& cameras);
    const AMFVariant& GetCamList() const { return m_CamList; }
    // 0 while the list is null, else its number of elements.
    int GetCameraCount() const;

    // Watchers of an own camera. A participant watches a camera once, however
    // often it asks, so that one stop ends its watching.
    // Returns the number of watchers after adding.
    int AddVideoWatcher(int camera, uint32_t watcher);
    // 0 when the camera has no list; else the number left (an emptied list stays).
    int RemoveVideoWatcher(int camera, uint32_t watcher);
    // Takes a participant who left out of every camera's list; returns the
    // cameras whose list became empty by it.
    std::vector<int> RemoveWatcherEverywhere(uint32_t watcher);
    // A non-empty list replaces the camera's list; an empty one changes
    // nothing. Returns the size of `watchers`.
    int SetVideoWatchers(int camera, const std::vector<uint32_t>& watchers);
    // Removes the camera's list when `erase` is set.
    void ClearVideoWatchers(int camera, bool erase);
    int GetVideoWatcherCount(int camera) const;

private:
    uint32_t m_ClientType = 1;
    int m_VideoID = 0;
    uint32_t m_MeetBuddyID = 0;
    int m_UserType = kAttendee;
    int m_AudioStatus = 0;
    int m_PublishedAudio = 0;
    int m_ControlStatus = 0;
    bool m_bPrivateChat = false;
    QString m_NickName;
    uint32_t m_RuntimeType = 0;
    bool m_AllowVideoControl = false;
    bool m_bVideoPicture = false;
    uint32_t m_BuddyID = 0;
    bool m_bNamed = false;
    QString m_strFeedBack;
    AMFVariant m_CamList = AMFVariant::MakeArray();
    std::map<int, int> m_mapVideoStatus;
    std::map<int, std::vector<uint32_t>> m_mapVideoWatchers;
    std::map<int, bool> m_mapSyncWatched;
    bool m_bLocal = false;
    QString m_PictureName;
    int m_nOperateStatus = 0;
    bool m_bLiveUser = false;
    int m_Orientation = 0;
    std::string m_telNumber;
};
