/*
 * Checks the order in which hooked objects see a message and how the chain mends itself when
 * objects or the window go away. Recorders and the window write their names into one shared log,
 * and each test compares that log with the expected sequence. The fixture hooks a, b and c in that
 * order, so an undisturbed probe reads c, b, a, window.
 */
#include "CWindowSubclass.h"
#include "WindowSubclassFilter.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr UINT WM_PROBE = WM_USER + 1;

// Records every probe message it sees, then passes it on (or stops it).
class Recorder : public CWindowSubclass
{
public:
    Recorder(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }

    bool WindowProc(HWND window, QEvent* event) override
    {
        // The type is tested before the cast, because the filter delivers every kind of event and
        // only this type is a WindowMessageEvent.
        if (event->type() == WindowMessageEvent::EventType()
            && static_cast<WindowMessageEvent*>(event)->Message() == WM_PROBE) {
            m_log.push_back(m_name);
            // Stops after logging, so the stopping object still shows up in the log but nothing
            // older does.
            if (m_stop)
                return true;
        }
        return CWindowSubclass::WindowProc(window, event);
    }

    void PreDetach() override { m_log.push_back("pre " + m_name); }
    void PostDetach() override { m_log.push_back("post " + m_name); }

    bool m_stop = false;

private:
    std::string m_name;
    // Refers to the fixture's log, which must outlive the recorder.
    std::vector<std::string>& m_log;
};

class SubclassChainTest : public ::testing::Test
{
protected:
    SubclassChainTest()
        : window(std::make_unique<CMessageWindow>([this](UINT message, WPARAM, LPARAM) {
            // Runs only if no hooked object stopped the message, so "window" in the log marks the
            // end of the full path.
            if (message == WM_PROBE)
                log.push_back("window");
            return LRESULT(0);
        }))
    {
        for (const char* name : {"a", "b", "c"})
            objects.push_back(std::make_unique<Recorder>(name, log));
    }

    std::vector<std::string> Probe()
    {
        // Drops the entries of earlier steps, so the result describes this one message.
        log.clear();
        SendMessage(window.get(), WM_PROBE, 0, 0);
        return log;
    }

    void HookAll()
    {
        for (auto& object : objects)
            ASSERT_TRUE(object->HookWindow(window.get()));
    }

    // Members are destroyed in reverse order: the objects unhook while the window still exists,
    // and the log they and the window write to goes last.
    std::vector<std::string> log;
    std::unique_ptr<CMessageWindow> window;
    std::vector<std::unique_ptr<Recorder>> objects; // a hooked first, c last
};

TEST_F(SubclassChainTest, NewestSeesTheMessageFirstAndTheWindowLast)
{
    HookAll();
    EXPECT_EQ(Probe(), (std::vector<std::string>{"c", "b", "a", "window"}));
    EXPECT_EQ(WindowSubclassFilter::Newest(window.get()), objects[2].get());
}

TEST_F(SubclassChainTest, AHandlerThatStopsTheMessageHidesItFromOlderObjectsAndTheWindow)
{
    HookAll();
    // Stops at b, the middle object: c has already seen the message, a and the window do not.
    objects[1]->m_stop = true;
    EXPECT_EQ(Probe(), (std::vector<std::string>{"c", "b"}));
}

TEST_F(SubclassChainTest, UnhookingInAnyOrderKeepsTheRestChainedInOrder)
{
    // next_permutation visits all six orders only when it starts from the sorted one.
    std::array<int, 3> order{0, 1, 2};
    do {
        // Every round ends with all three unhooked, so hooking them again is accepted and restores
        // the order c, b, a.
        HookAll();
        std::vector<std::string> remaining{"c", "b", "a"};
        for (int index : order) {
            ASSERT_TRUE(objects[index]->HookWindow(nullptr));
            EXPECT_FALSE(objects[index]->IsHooked());
            // Index 0 is a, 1 is b, 2 is c. For the order 1, 0, 2 the expected logs are c a
            // window, then c window, then window.
            remaining.erase(std::find(remaining.begin(), remaining.end(), std::string(1, char('a' + index))));
            std::vector<std::string> expected = remaining;
            expected.push_back("window");
            EXPECT_EQ(Probe(), expected) << "unhooked " << index;
        }
        EXPECT_EQ(WindowSubclassFilter::Newest(window.get()), nullptr);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(SubclassChainTest, UnhookingTheNewestMakesTheOlderOneTheEntry)
{
    HookAll();
    objects[2]->HookWindow(nullptr);
    EXPECT_EQ(WindowSubclassFilter::Newest(window.get()), objects[1].get());
    objects[1]->HookWindow(nullptr);
    objects[0]->HookWindow(nullptr);
    // Nothing hooked: the window gets the message alone, and can be hooked again.
    EXPECT_EQ(Probe(), (std::vector<std::string>{"window"}));
    // The last unhook removed the filter and the map entry; hooking b now has to build both
    // afresh.
    EXPECT_TRUE(objects[1]->HookWindow(window.get()));
    EXPECT_EQ(Probe(), (std::vector<std::string>{"b", "window"}));
}

TEST_F(SubclassChainTest, HookingASecondWindowIsRefusedAndChangesNothing)
{
    CMessageWindow other;
    ASSERT_TRUE(objects[0]->HookWindow(window.get()));
    EXPECT_FALSE(objects[0]->HookWindow(&other));
    // Even the window it already hooks is refused, so an object cannot enter a chain twice.
    EXPECT_FALSE(objects[0]->HookWindow(window.get()));
    EXPECT_EQ(objects[0]->GetHwnd(), window.get());
    // The refused call must not leave an entry for the other window behind.
    EXPECT_EQ(WindowSubclassFilter::Newest(&other), nullptr);
    EXPECT_TRUE(objects[1]->HookWindow(nullptr)); // unhooking an unhooked object succeeds
}

TEST_F(SubclassChainTest, DestroyingTheWindowDetachesEveryObjectNewestFirst)
{
    HookAll();
    log.clear();
    window.reset();
    // Each object is unhooked between its two calls, so c is completely detached before b hears
    // anything.
    EXPECT_EQ(log, (std::vector<std::string>{"pre c", "post c", "pre b", "post b", "pre a", "post a"}));
    for (auto& object : objects) {
        EXPECT_FALSE(object->IsHooked());
        EXPECT_FALSE(object->IsWindowAlive());
        // Without a live window both calls return at once: false for posting, 0 for sending.
        EXPECT_FALSE(object->PostMessage(WM_PROBE, 0, 0));
        EXPECT_EQ(object->SendMessage(WM_PROBE, 0, 0), 0);
    }
    QCoreApplication::processEvents(); // the window's filter goes with the next loop pass
}

TEST_F(SubclassChainTest, DestroyingAHookedObjectTakesItOutOfTheChain)
{
    HookAll();
    // Taking out the middle object makes c point straight to a.
    objects[1].reset();
    EXPECT_EQ(Probe(), (std::vector<std::string>{"c", "a", "window"}));
}

TEST_F(SubclassChainTest, DefaultPassesTheCurrentMessageToTheOlderObjects)
{
    class Defaulting : public CWindowSubclass
    {
    public:
        explicit Defaulting(std::vector<std::string>& log) : m_log(log) {}
        bool WindowProc(HWND, QEvent* event) override
        {
            if (event->type() != WindowMessageEvent::EventType())
                return false;
            m_log.push_back("before");
            // Runs the older objects inside this handler, which is why a is logged between
            // "before" and "after".
            Default();
            m_log.push_back("after");
            return true; // Default already passed it on
        }
        std::vector<std::string>& m_log;
    } defaulting(log);
    objects[0]->HookWindow(window.get());
    defaulting.HookWindow(window.get());
    // "window" is missing because Default ends at the oldest object, and the true returned
    // afterwards keeps the event from the window.
    EXPECT_EQ(Probe(), (std::vector<std::string>{"before", "a", "after"}));
}

TEST(WindowSubclass, DeletingThroughTheBaseRunsTheDerivedDestructorAndUnhooks)
{
    static_assert(std::has_virtual_destructor_v<CWindowSubclass>);
    bool derivedDestroyed = false;
    class Derived : public CWindowSubclass
    {
    public:
        explicit Derived(bool& destroyed) : m_destroyed(destroyed) {}
        ~Derived() override { m_destroyed = true; }
        // A reference to the test's flag, so the result can be read once the object is gone.
        bool& m_destroyed;
    };
    CMessageWindow window;
    std::unique_ptr<CWindowSubclass> object = std::make_unique<Derived>(derivedDestroyed);
    ASSERT_TRUE(object->HookWindow(&window));
    object.reset();
    EXPECT_TRUE(derivedDestroyed);
    // The base destructor, run after the derived one, has unlinked the object and emptied the
    // chain.
    EXPECT_EQ(WindowSubclassFilter::Newest(&window), nullptr);
}

} // namespace
