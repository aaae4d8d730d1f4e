/*
 * Drives the speaking, control and operate queues through bus events and checks three views of the
 * result: the lists, the status kept on each participant and the transitions reported to the
 * listener. Each test starts in free mode with participants 1 to 4, a local one and room for two
 * speakers. Requests enter by the published calls, and a delete, a leaver or a processing call
 * lets waiters move up.
 */
#include "CRequestQueues.h"
#include "IRequestListener.h"
#include "RightsFixture.h"

#include <string>
#include <vector>

namespace {

// Records the transitions as "floor 7 0>1" and so on.
class RecordingListener : public IRequestListener
{
public:
    void OnFloorChanged(uint32_t u, int o, int n) override { Add("floor", u, o, n); }
    void OnControlChanged(uint32_t u, int o, int n) override { Add("control", u, o, n); }
    void OnOperateChanged(uint32_t u, int o, int n) override { Add("operate", u, o, n); }
    void OnSpeakerCountChanged(int count) override { speakerCount = count; }
    void Add(const char* kind, uint32_t u, int o, int n)
    {
        events.push_back(std::string(kind) + " " + std::to_string(u) + " " + std::to_string(o) + ">" + std::to_string(n));
    }
    // Hands over the events so far and leaves the list empty, so the next check sees only later
    // ones.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
    int speakerCount = -1;
};

class RequestQueuesTest : public RightsFixture
{
protected:
    void SetUp() override
    {
        AddLocal(0);
        for (uint32_t id : {1u, 2u, 3u, 4u})
            AddUser(id);
        m_queues.SetMaxSpeakerNum(2);
    }
    // These helpers need an id that is in the table, as they use the lookup's result directly.
    int Floor(uint32_t id) { return CParticipantManager::GetInstance()->FindUser(id)->GetPublishedAudio(); }
    int Control(uint32_t id) { return CParticipantManager::GetInstance()->FindUser(id)->GetControlStatus(); }
    int Operate(uint32_t id) { return CParticipantManager::GetInstance()->FindUser(id)->GetOperateStatus(); }

    // Declared before m_queues, which is given its address, so the listener is built first and
    // destroyed last.
    RecordingListener m_listener;
    CRequestQueues m_queues{&m_listener};
};

using Ids = std::vector<uint32_t>;

TEST_F(RequestQueuesTest, FreeModeGrantsUpToTheLimitAndTheQueueMovesUp)
{
    for (uint32_t id : {1u, 2u, 3u})
        m_queues.OnSpeakPublished(id, false);
    EXPECT_EQ(m_queues.Speakers(), (Ids{1, 2}));
    EXPECT_EQ(m_queues.SpeakQueue(), (Ids{3}));
    EXPECT_EQ(Floor(3), 2);
    EXPECT_EQ(m_listener.speakerCount, 2);
    EXPECT_EQ(m_listener.Take(), (std::vector<std::string>{"floor 1 0>1", "floor 2 0>1", "floor 3 0>2"}));

    m_queues.OnSpeakDeleted(1);
    EXPECT_EQ(m_queues.Speakers(), (Ids{2, 3}));
    EXPECT_TRUE(m_queues.SpeakQueue().empty());
    EXPECT_EQ(m_listener.Take(), (std::vector<std::string>{"floor 1 1>0", "floor 3 2>1"}));

    // Participant 2 speaks already; the repeat moves him behind 3, so 3 is now the oldest speaker.
    m_queues.OnSpeakPublished(2, false);
    EXPECT_EQ(m_queues.Speakers(), (Ids{3, 2})) << "a repeated request is not a second slot";
}

TEST_F(RequestQueuesTest, ChairmanControlHoldsEveryRequestUntilFreeMode)
{
    // Mode 1 makes even the first request wait, though slots and control are free.
    m_queues.SetChairmanMode(1);
    for (uint32_t id : {1u, 2u, 3u}) {
        m_queues.OnSpeakPublished(id, false);
        m_queues.OnControlPublished(id, false, 1);
        m_queues.OnOperatePublished(id, false, 1);
    }
    EXPECT_TRUE(m_queues.Speakers().empty());
    EXPECT_EQ(m_queues.ControlQueue(), (Ids{1, 2, 3}));
    EXPECT_EQ(m_queues.OperateQueue(), (Ids{1, 2, 3}));
    EXPECT_EQ(Control(2), 2);

    // Free mode runs the three queues, as the window does at the mode change.
    m_queues.SetChairmanMode(0);
    // One pass fills each queue's room: two speakers, a single control holder, and operate for
    // everyone who waited.
    m_queues.ProcessSpeakQueue();
    m_queues.ProcessControlQueue();
    m_queues.ProcessOperateQueue();
    EXPECT_EQ(m_queues.Speakers(), (Ids{1, 2}));
    EXPECT_EQ(m_queues.SpeakQueue(), (Ids{3}));
    EXPECT_EQ(m_queues.ControlHolder(), 1u);
    EXPECT_EQ(m_queues.ControlQueue(), (Ids{2, 3}));
    EXPECT_TRUE(m_queues.OperateQueue().empty());
    EXPECT_EQ(Operate(3), 1);

    // The holder's item is deleted: the next waiter gets control.
    m_queues.OnControlDeleted(1);
    EXPECT_EQ(m_queues.ControlHolder(), 2u);
    EXPECT_EQ(Control(1), 0);
}

TEST_F(RequestQueuesTest, ForcedGrantsAndTheLimit)
{
    m_queues.OnSpeakPublished(1, false);
    m_queues.OnSpeakPublished(2, false);
    // Two speakers with a limit of 2 already count, as one more would not fit.
    EXPECT_EQ(m_queues.OldestSpeakerOverLimit(), 1u) << "the chairman drops this one before granting";
    m_queues.SetChairmanMode(1);
    // In mode 1 the plain request only queues 3; the forced one then moves him from the queue to
    // the speakers, as the third where the limit is 2.
    m_queues.OnSpeakPublished(3, false);
    m_queues.OnSpeakPublished(3, true);
    EXPECT_EQ(m_queues.Speakers(), (Ids{1, 2, 3})) << "a grant is not bound by the limit";
    EXPECT_TRUE(m_queues.SpeakQueue().empty());

    m_listener.Take();
    m_queues.OnControlPublished(4, true, 0);
    EXPECT_EQ(Control(4), 0) << "a forced control item without status 1 changes nothing";
    EXPECT_TRUE(m_listener.Take().empty());
    m_queues.OnControlPublished(4, true, 1);
    // The second grant takes control from 4 without a delete of his item.
    m_queues.OnControlPublished(3, true, 1);
    EXPECT_EQ(m_queues.ControlHolder(), 3u);
    EXPECT_EQ(Control(4), 0) << "one holder at a time";
}

TEST_F(RequestQueuesTest, ALeaverLeavesEveryListAndTheQueuesRun)
{
    m_queues.OnSpeakPublished(1, false);
    m_queues.OnSpeakPublished(2, false);
    m_queues.OnSpeakPublished(3, false);
    m_queues.OnSpeakPublished(4, false);
    m_queues.OnControlPublished(1, false, 1);
    m_queues.OnControlPublished(3, false, 1);
    m_queues.OnParticipantLeft(4);
    EXPECT_EQ(m_queues.SpeakQueue(), (Ids{3}));
    // Participant 1 gives up a speaker slot and the control at once, and 3, first in both queues,
    // gets both. The queues hear of it before the table drops him.
    m_queues.OnParticipantLeft(1);
    CParticipantManager::GetInstance()->RemoveUser(1);
    EXPECT_EQ(m_queues.Speakers(), (Ids{2, 3}));
    EXPECT_EQ(m_queues.ControlHolder(), 3u);
    EXPECT_TRUE(m_queues.ControlQueue().empty());
}

TEST_F(RequestQueuesTest, RequestsOfUnknownParticipantsChangeNothing)
{
    m_queues.OnSpeakPublished(99, false);
    m_queues.OnSpeakPublished(98, true);
    m_queues.OnControlPublished(99, false, 1);
    m_queues.OnOperatePublished(99, false, 1);
    EXPECT_TRUE(m_queues.Speakers().empty()) << "no phantom speaker takes a slot";
    EXPECT_EQ(m_queues.ControlHolder(), 0u);
    // Two plain requests fill the limit of 2 exactly; a slot lost to 98 or 99 would leave 2
    // waiting.
    m_queues.OnSpeakPublished(1, false);
    m_queues.OnSpeakPublished(2, false);
    EXPECT_EQ(m_queues.Speakers(), (Ids{1, 2}));
}

TEST_F(RequestQueuesTest, OperateStatusSetBeforeTheItemComesBack)
{
    // The whiteboard's request marks the local participant waiting at once.
    CParticipantManager::GetInstance()->FindUser(kLocal)->SetOperateStatus(2);
    // The status is already 2 though no queue holds him; the item must still be granted and not
    // taken for a repeat.
    m_queues.OnOperatePublished(kLocal, false, 1);
    EXPECT_EQ(Operate(kLocal), 1);
    EXPECT_TRUE(m_queues.OperateQueue().empty());
    m_queues.OnOperateDeleted(kLocal);
    EXPECT_EQ(Operate(kLocal), 0);
}

} // namespace
