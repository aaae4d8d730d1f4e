#pragma once
// The floor, control and operate requests: who speaks, who holds control,
// who waits. Every client runs these rules over the same sequence of bus
// items (published and deleted, live or replayed) and so reaches the same
// state. The statuses live in the participant records; this class keeps the
// lists and tells its listener every transition.

#include <cstdint>
#include <vector>

class CParticipant;
class IRequestListener;

class CRequestQueues
{
public:
    explicit CRequestQueues(IRequestListener* listener = nullptr) : m_pListener(listener) {}

    void SetMaxSpeakerNum(int count) { m_nMaxSpeakerNum = count; }
    int GetMaxSpeakerNum() const { return m_nMaxSpeakerNum; }
    // 1 chairman control, 0 free mode. Only the mode changes here; the mode
    // change runs the queues through the window (free mode grants at once).
    void SetChairmanMode(int mode) { m_nChairmanMode = mode; }

    // Published and deleted items, with the item's associatedUserID. A
    // request about a participant the table does not hold changes nothing.
    void OnSpeakPublished(uint32_t userId, bool force);
    void OnSpeakDeleted(uint32_t userId);
    void OnControlPublished(uint32_t userId, bool force, int status);
    void OnControlDeleted(uint32_t userId);
    void OnOperatePublished(uint32_t userId, bool force, int status);
    void OnOperateDeleted(uint32_t userId);
    // The participant left: the three delete rules, before its record goes.
    void OnParticipantLeft(uint32_t userId);

    void GrantSpeak(uint32_t userId, int status);
    void OnRequestControl(uint32_t userId, int status);
    void OnRequestOperate(uint32_t userId, int status);
    void ProcessSpeakQueue();
    void ProcessControlQueue();
    void ProcessOperateQueue();

    const std::vector<uint32_t>& Speakers() const { return m_vecSpeakers; }
    const std::vector<uint32_t>& SpeakQueue() const { return m_vecSpeakQueue; }
    const std::vector<uint32_t>& ControlQueue() const { return m_vecControlQueue; }
    const std::vector<uint32_t>& OperateQueue() const { return m_vecOperateQueue; }
    uint32_t ControlHolder() const { return m_nControlHolderID; }
    // The oldest speaker when the limit is reached (the chairman drops it
    // before granting another); 0 otherwise.
    uint32_t OldestSpeakerOverLimit() const;

private:
    static CParticipant* Find(uint32_t userId);
    void SpeakerCountChanged();

    IRequestListener* m_pListener;
    std::vector<uint32_t> m_vecSpeakers;
    std::vector<uint32_t> m_vecSpeakQueue;
    std::vector<uint32_t> m_vecControlQueue;
    std::vector<uint32_t> m_vecOperateQueue;
    uint32_t m_nControlHolderID = 0;
    int m_nMaxSpeakerNum = 0;
    int m_nChairmanMode = 0;
};
