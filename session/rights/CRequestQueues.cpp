/*
 * Turns published and deleted requests into grants or waiting entries, where status 0 means none,
 * 1 granted and 2 waiting. Speaking is limited by a count, control by a single holder, and
 * operating has no limit. In free mode a request is granted as far as its limit allows, while
 * under chairman control it waits unless it is forced. Deleting a speak or control item frees a
 * place and then runs that queue, so the next in line moves up. Status changes pass through
 * GrantSpeak, OnRequestControl or OnRequestOperate, which write the record before telling the
 * listener.
 */
#include "CRequestQueues.h"

#include "CParticipant.h"
#include "CParticipantManager.h"
#include "IRequestListener.h"

#include <algorithm>

namespace {

// Drops the oldest matching entry and keeps the order of the rest, since order decides who is
// served next. The result tells a caller whether to try another list.
bool RemoveFirst(std::vector<uint32_t>& list, uint32_t id)
{
    auto it = std::find(list.begin(), list.end(), id);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

} // namespace

CParticipant* CRequestQueues::Find(uint32_t userId)
{
    CParticipantManager* manager = CParticipantManager::GetInstance();
    return manager ? manager->FindUser(userId) : nullptr;
}

void CRequestQueues::SpeakerCountChanged()
{
    if (m_pListener)
        m_pListener->OnSpeakerCountChanged(static_cast<int>(m_vecSpeakers.size()));
}

void CRequestQueues::OnSpeakPublished(uint32_t userId, bool force)
{
    // A phantom id would hold a speaker slot nobody can free.
    if (!Find(userId))
        return;
    // One entry per participant: a repeated request must not count twice.
    // The status says which list holds it (none for 0).
    const int floor = Find(userId)->GetPublishedAudio();
    // A speaker who asks again keeps the floor even under chairman control, but moves to the back:
    // {3, 7} becomes {7, 3}, and 7 is now the oldest.
    bool speaking = false;
    if (floor == 1)
        speaking = RemoveFirst(m_vecSpeakers, userId);
    else if (floor == 2)
        RemoveFirst(m_vecSpeakQueue, userId);
    // Counted after the removal above. With a limit of 2 and speakers {3, 7}, a request from 9
    // fails 2 < 2 and waits. The limit starts at 0, so until it is set no new unforced request is
    // granted.
    const int count = static_cast<int>(m_vecSpeakers.size());
    if (force || speaking || (m_nChairmanMode == 0 && count < m_nMaxSpeakerNum)) {
        // A chairman's grant may exceed the limit: the grantor drops the oldest speaker first.
        m_vecSpeakers.push_back(userId);
        GrantSpeak(userId, 1);
    } else {
        m_vecSpeakQueue.push_back(userId);
        GrantSpeak(userId, 2);
    }
    SpeakerCountChanged();
}

void CRequestQueues::OnSpeakDeleted(uint32_t userId)
{
    // The listener hears of status 0 while the id is still in its list. The count is reported
    // last, after a waiting participant may have taken the place.
    GrantSpeak(userId, 0);
    if (!RemoveFirst(m_vecSpeakers, userId))
        RemoveFirst(m_vecSpeakQueue, userId);
    ProcessSpeakQueue();
    SpeakerCountChanged();
}

// Changes only the record and tells the listener; the caller has to keep the lists in step.
void CRequestQueues::GrantSpeak(uint32_t userId, int status)
{
    CParticipant* user = Find(userId);
    if (!user)
        return;
    const int old = user->GetPublishedAudio();
    user->SetPublishedAudio(status);
    if (m_pListener)
        m_pListener->OnFloorChanged(userId, old, status);
}

void CRequestQueues::ProcessSpeakQueue()
{
    if (m_nChairmanMode != 0)
        return;
    // With a limit of 3, speakers {1} and queue {4, 5, 6}, this ends with {1, 4, 5} and {6}.
    while (static_cast<int>(m_vecSpeakers.size()) < m_nMaxSpeakerNum && !m_vecSpeakQueue.empty()) {
        const uint32_t id = m_vecSpeakQueue.front();
        m_vecSpeakQueue.erase(m_vecSpeakQueue.begin());
        m_vecSpeakers.push_back(id);
        GrantSpeak(id, 1);
    }
}

void CRequestQueues::OnControlPublished(uint32_t userId, bool force, int status)
{
    // The status argument counts only for forced items, and there only 1 has an effect.
    if (!force)
        OnRequestControl(userId, m_nChairmanMode == 0 && m_nControlHolderID == 0 ? 1 : 2);
    else if (status == 1)
        OnRequestControl(userId, 1);
}

void CRequestQueues::OnControlDeleted(uint32_t userId)
{
    OnRequestControl(userId, 0);
    ProcessControlQueue();
}

// Undoes what the old status stood for, then enters the new one. If 4 holds control and 9 is
// granted, the nested call takes 4 from 1 to 0 first, so the listener hears of the loss before the
// gain. That call passes status 0 and therefore nests no further.
void CRequestQueues::OnRequestControl(uint32_t userId, int status)
{
    CParticipant* user = Find(userId);
    if (!user)
        return;
    const int old = user->GetControlStatus();
    if (old == 1 && m_nControlHolderID == userId)
        m_nControlHolderID = 0;
    if (old == 2)
        RemoveFirst(m_vecControlQueue, userId);
    if (status == 1) {
        // At most one holder: a grant takes the right from whoever held it.
        if (m_nControlHolderID != 0 && m_nControlHolderID != userId)
            OnRequestControl(m_nControlHolderID, 0);
        m_nControlHolderID = userId;
    } else if (status == 2) {
        m_vecControlQueue.push_back(userId);
    }
    // The nested call may have run the listener, so the record is looked up again instead of
    // trusting the earlier pointer.
    user = Find(userId);
    if (!user)
        return;
    user->SetControlStatus(status);
    if (m_pListener)
        m_pListener->OnControlChanged(userId, old, status);
}

void CRequestQueues::ProcessControlQueue()
{
    // One grant is enough, because there can be only one holder.
    if (m_nChairmanMode != 0 || m_vecControlQueue.empty() || m_nControlHolderID != 0)
        return;
    const uint32_t id = m_vecControlQueue.front();
    m_vecControlQueue.erase(m_vecControlQueue.begin());
    OnRequestControl(id, 1);
}

void CRequestQueues::OnOperatePublished(uint32_t userId, bool force, int status)
{
    // There is no holder to check: any number may operate at once in free mode.
    if (!force)
        OnRequestOperate(userId, m_nChairmanMode == 0 ? 1 : 2);
    else if (status == 1)
        OnRequestOperate(userId, 1);
}

void CRequestQueues::OnOperateDeleted(uint32_t userId)
{
    // No queue runs here, since a participant who stops operating frees no limited place.
    OnRequestOperate(userId, 0);
}

void CRequestQueues::OnRequestOperate(uint32_t userId, int status)
{
    CParticipant* user = Find(userId);
    if (!user)
        return;
    const int old = user->GetOperateStatus();
    // Remove any waiting entry: the requester sets its own status to 2
    // before its item comes back, so the status alone does not say it is queued.
    RemoveFirst(m_vecOperateQueue, userId);
    if (status == 2)
        m_vecOperateQueue.push_back(userId);
    user->SetOperateStatus(status);
    if (m_pListener)
        m_pListener->OnOperateChanged(userId, old, status);
}

void CRequestQueues::ProcessOperateQueue()
{
    if (m_nChairmanMode != 0)
        return;
    // Drains the whole queue; a grant with status 1 puts nothing back, so the loop ends.
    while (!m_vecOperateQueue.empty()) {
        const uint32_t id = m_vecOperateQueue.front();
        m_vecOperateQueue.erase(m_vecOperateQueue.begin());
        OnRequestOperate(id, 1);
    }
}

void CRequestQueues::OnParticipantLeft(uint32_t userId)
{
    OnSpeakDeleted(userId);
    // The record may be gone already: the lists must not keep a leaver.
    RemoveFirst(m_vecSpeakers, userId);
    RemoveFirst(m_vecSpeakQueue, userId);
    OnControlDeleted(userId);
    // If the record is gone, OnRequestControl returned early and the holder is still set, which
    // also blocked the queue. Once it is cleared, the last call below can pass control on.
    if (m_nControlHolderID == userId)
        m_nControlHolderID = 0;
    RemoveFirst(m_vecControlQueue, userId);
    OnOperateDeleted(userId);
    RemoveFirst(m_vecOperateQueue, userId);
    ProcessSpeakQueue();
    ProcessControlQueue();
}

uint32_t CRequestQueues::OldestSpeakerOverLimit() const
{
    // Reaching the limit is enough: speakers {3, 7} give 3 with a limit of 2 and 0 with a limit of
    // 3. The empty check protects front() when the limit is 0.
    if (m_vecSpeakers.empty() || static_cast<int>(m_vecSpeakers.size()) < m_nMaxSpeakerNum)
        return 0;
    return m_vecSpeakers.front();
}
