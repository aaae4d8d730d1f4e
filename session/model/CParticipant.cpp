/*
 * Converts a participant between the AMF map, the bus record and its own fields, and keeps the
 * per-camera maps. The lookups search those maps without inserting, so asking about an unknown
 * camera leaves no entry behind. Watcher lists are created by adding or setting watchers, and they
 * stay in place, possibly empty, until ClearVideoWatchers erases them.
 */
#include "CParticipant.h"

#include <algorithm>

CParticipant::CParticipant() = default;

CParticipant::CParticipant(const AMFVariant& meetingParam)
{
    m_ClientType = meetingParam["m_ClientType"].AsUInt();
    m_RuntimeType = meetingParam["m_RuntimeType"].AsUInt();
    m_MeetBuddyID = meetingParam["m_MeetBuddyID"].AsUInt();
    m_NickName = QString::fromStdString(meetingParam["m_NickName"].AsString());
    const int type = meetingParam["m_UserType"].AsInt();
    // Only role 1 is rewritten; an audit participant (2) stays 2.
    m_UserType = type == kChairman ? kAttendee : type;
    m_BuddyID = meetingParam["m_BuddyID"].AsUInt();
    m_telNumber = meetingParam["m_telNumber"].AsString();
    m_Orientation = static_cast<int>(meetingParam["m_Orientation"].AsUInt());
}

// Leaves out the meeting id, phone number and orientation that the constructor reads, so a record
// rebuilt from this map starts with id 0.
AMFVariant CParticipant::ToMeetingParam() const
{
    AMFVariant param = AMFVariant::MakeObject();
    param["m_ClientType"] = m_ClientType;
    param["m_RuntimeType"] = static_cast<int>(m_RuntimeType);
    param["m_NickName"] = m_NickName.toStdString();
    param["m_UserType"] = static_cast<uint32_t>(m_UserType);
    param["m_BuddyID"] = m_BuddyID;
    return param;
}

UserInfo CParticipant::ToUserInfo() const
{
    UserInfo info;
    info.m_MeetBuddyID = m_MeetBuddyID;
    info.m_VideoID = static_cast<unsigned>(m_VideoID);
    info.m_VideoStatus = static_cast<unsigned>(GetVideoStatus(0));
    info.m_PublishedAudio = static_cast<unsigned>(m_PublishedAudio);
    info.m_ControlStatus = static_cast<unsigned>(m_ControlStatus);
    info.m_PictureName = m_PictureName;
    info.m_NickName = m_NickName;
    return info;
}

int CParticipant::GetVideoStatus(int camera) const
{
    const auto found = m_mapVideoStatus.find(camera);
    return found == m_mapVideoStatus.end() ? 0 : found->second;
}

bool CParticipant::IsSyncWatched(int camera) const
{
    const auto found = m_mapSyncWatched.find(camera);
    return found != m_mapSyncWatched.end() && found->second;
}

void CParticipant::SetCamList(const AMFVariant& cameras)
{
    // For two cameras this sets cameras 0 and 1 to status 1; an empty list touches no status.
    const int count = static_cast<int>(cameras.MapSize());
    for (int camera = 0; camera < count; ++camera)
        SetVideoStatus(1, camera);
    m_CamList = cameras;
}

int CParticipant::GetCameraCount() const
{
    return m_CamList.Type() == VT_Null ? 0 : static_cast<int>(m_CamList.MapSize());
}

int CParticipant::AddVideoWatcher(int camera, uint32_t watcher)
{
    // The index operator creates an empty list for a camera seen for the first time, so the first
    // watcher gives a count of 1.
    std::vector<uint32_t>& watchers = m_mapVideoWatchers[camera];
    if (std::find(watchers.begin(), watchers.end(), watcher) == watchers.end())
        watchers.push_back(watcher);
    return static_cast<int>(watchers.size());
}

int CParticipant::RemoveVideoWatcher(int camera, uint32_t watcher)
{
    const auto found = m_mapVideoWatchers.find(camera);
    if (found == m_mapVideoWatchers.end())
        return 0;
    std::vector<uint32_t>& watchers = found->second;
    const auto at = std::find(watchers.begin(), watchers.end(), watcher);
    if (at != watchers.end())
        watchers.erase(at);
    return static_cast<int>(watchers.size());
}

// With camera 0 watched by 20 and 30 and camera 1 by 20 alone, removing 20 returns {1} and leaves
// 30 on camera 0. A list that was already empty is not reported, because the watcher is not found
// in it.
std::vector<int> CParticipant::RemoveWatcherEverywhere(uint32_t watcher)
{
    std::vector<int> emptied;
    for (auto& [camera, watchers] : m_mapVideoWatchers) {
        const auto at = std::find(watchers.begin(), watchers.end(), watcher);
        if (at == watchers.end())
            continue;
        // Erases one occurrence, which suffices for lists built by AddVideoWatcher;
        // SetVideoWatchers stores its list as given, without removing duplicates.
        watchers.erase(at);
        if (watchers.empty())
            emptied.push_back(camera);
    }
    return emptied;
}

int CParticipant::SetVideoWatchers(int camera, const std::vector<uint32_t>& watchers)
{
    // An empty argument returns 0 while the camera's earlier list remains, so the result is not
    // always the stored count.
    if (!watchers.empty())
        m_mapVideoWatchers[camera] = watchers;
    return static_cast<int>(watchers.size());
}

void CParticipant::ClearVideoWatchers(int camera, bool erase)
{
    if (erase)
        m_mapVideoWatchers.erase(camera);
}

int CParticipant::GetVideoWatcherCount(int camera) const
{
    const auto found = m_mapVideoWatchers.find(camera);
    return found == m_mapVideoWatchers.end() ? 0 : static_cast<int>(found->second.size());
}
