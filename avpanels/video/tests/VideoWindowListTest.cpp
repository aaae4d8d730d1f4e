// The panel's window list and main-video rules, without windows.
#include "VideoWindowList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Stands in for a real video window as the list's template argument, so the rules run without any
// widget.
struct FakeWindow
{
    int user;
    int index;
    bool main = false;
    void GetVideo(int* u, int* i) const
    {
        *u = user;
        *i = index;
    }
    bool IsMainVideo() const { return main; }
};

// Runs the list with fake windows that behave like the real button. Click and the list's toggle
// callback call each other: a click asks the list, and the list may click the old main window in
// turn.
class VideoWindowListTest : public testing::Test
{
protected:
    FakeWindow* Add(int user, int index)
    {
        // The fixture owns the windows and the list gets raw pointers, so a window taken out with
        // Remove can still be compared and used afterwards.
        m_owned.push_back(std::make_unique<FakeWindow>(FakeWindow{user, index}));
        m_list.Append(m_owned.back().get());
        return m_owned.back().get();
    }
    // What a window's main-video button does: flip its own flag, then ask the panel.
    void Click(FakeWindow* window)
    {
        window->main = !window->main;
        m_list.SetMainVideo(window->user, window->index, m_toggle);
    }
    std::vector<std::pair<int, int>> Order() const
    {
        std::vector<std::pair<int, int>> order;
        for (FakeWindow* w : m_list.Windows())
            order.emplace_back(w->user, w->index);
        return order;
    }

    std::vector<std::unique_ptr<FakeWindow>> m_owned;
    VideoWindowList<FakeWindow> m_list;
    // Goes through Click, so a window toggled by the list flips its flag and sends its own
    // SetMainVideo request, nested in the outer one.
    std::function<void(FakeWindow*)> m_toggle = [this](FakeWindow* first) { Click(first); };
};

TEST_F(VideoWindowListTest, AddFindAndBounds)
{
    FakeWindow* a = Add(7, 0);
    FakeWindow* b = Add(8, 1);
    EXPECT_EQ(m_list.Count(), 2);
    EXPECT_EQ(m_list.Find(8, 1), b);
    EXPECT_EQ(m_list.Find(8, 0), nullptr);
    EXPECT_EQ(m_list.At(0), a);
    // Outside the list: null, never a read past it.
    EXPECT_EQ(m_list.At(2), nullptr);
    EXPECT_EQ(m_list.At(-1), nullptr);
    EXPECT_EQ(m_list.At(1 << 30), nullptr);
}

TEST_F(VideoWindowListTest, SecondWindowBecomesMainThenSameAgainEnds)
{
    Add(1, 0);
    FakeWindow* b = Add(2, 0);
    Add(3, 0);
    Click(b);
    EXPECT_TRUE(m_list.IsMainVideoMode());
    // The new main window changes places with the first one: 1,2,3 becomes 2,1,3.
    EXPECT_EQ(Order(), (std::vector<std::pair<int, int>>{{2, 0}, {1, 0}, {3, 0}}));
    Click(b);
    EXPECT_FALSE(m_list.IsMainVideoMode());
    // -1 stands for no main user.
    EXPECT_EQ(m_list.MainUserID(), -1);
    // Ending main-video mode does not restore the earlier order.
    EXPECT_EQ(Order(), (std::vector<std::pair<int, int>>{{2, 0}, {1, 0}, {3, 0}}));
}

TEST_F(VideoWindowListTest, SwitchingMainTogglesTheOldMainOff)
{
    Add(1, 0);
    FakeWindow* b = Add(2, 0);
    FakeWindow* c = Add(3, 0);
    Click(b);
    Click(c);
    // The old main window's own state went off through the nested request.
    EXPECT_FALSE(b->main);
    EXPECT_TRUE(c->main);
    EXPECT_TRUE(m_list.IsMainVideoMode());
    EXPECT_EQ(m_list.MainUserID(), 3);
    // From 2,1,3 the first and third entries swap, giving 3,1,2. Moving window 3 to the front and
    // shifting the rest would have given 3,2,1.
    EXPECT_EQ(Order(), (std::vector<std::pair<int, int>>{{3, 0}, {1, 0}, {2, 0}}));
}

TEST_F(VideoWindowListTest, SingleWindowChangesNothing)
{
    FakeWindow* a = Add(1, 0);
    // Calls the list directly, without Click, to see the refusal itself: false is returned and the
    // mode stays off.
    EXPECT_FALSE(m_list.SetMainVideo(1, 0, m_toggle));
    EXPECT_FALSE(m_list.IsMainVideoMode());
    EXPECT_EQ(m_list.At(0), a);
}

TEST_F(VideoWindowListTest, RemovingTheMainWindowEndsMainVideo)
{
    Add(1, 0);
    FakeWindow* b = Add(2, 0);
    Click(b);
    EXPECT_EQ(m_list.Remove(2, 0), b);
    EXPECT_FALSE(m_list.IsMainVideoMode());
    // Removing a pair that is no longer listed gives null, so a second removal does no harm.
    EXPECT_EQ(m_list.Remove(2, 0), nullptr);
    // The same pair again is made main at once.
    FakeWindow* again = Add(2, 0);
    Click(again);
    EXPECT_TRUE(m_list.IsMainVideoMode());
    EXPECT_EQ(m_list.At(0), again);
}

TEST_F(VideoWindowListTest, NullEntriesAreSkipped)
{
    // The null takes position 0, so the real window sits behind it and Find and Remove have to
    // step over the gap.
    m_list.Append(nullptr);
    FakeWindow* a = Add(1, 0);
    EXPECT_EQ(m_list.Find(1, 0), a);
    // A null first entry: nothing happens.
    EXPECT_FALSE(m_list.SetMainVideo(1, 0, m_toggle));
    EXPECT_EQ(m_list.Remove(1, 0), a);
}

} // namespace
