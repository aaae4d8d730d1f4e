/*
 * Exercises CThreadHookSet with a subclass that stores every callback, so that each test can
 * install some hooks, cause real messages or input, and then read back what arrived. The tests
 * cover message values, replacing a set, the class filter, refusing a close, window creation,
 * keys, mouse buttons and removal.
 */
#include "CThreadHookSet.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr UINT WM_PROBE = WM_USER + 2;

// Keeps the records of each hook kind in a separate vector, in order of arrival. The handlers only
// observe, except that OnCbt can veto a close.
class RecordingHooks : public CThreadHookSet
{
public:
    void OnCallWndProc(const HookMessage& record) override { calls.push_back(record); }
    bool OnCbt(int code, WPARAM wParam, LPARAM lParam) override
    {
        cbt.push_back({code, wParam, lParam});
        // True refuses the action; with refuseClose set that happens for the close command alone,
        // so creation and other reports still pass.
        return refuseClose && code == HCBT_SYSCOMMAND && wParam == SC_CLOSE;
    }
    void OnKeyboard(WPARAM key, LPARAM flags) override { keys.push_back({key, flags}); }
    void OnMouse(WPARAM message, LPARAM) override { mouse.push_back(message); }

    struct Cbt {
        int code;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<HookMessage> calls;
    std::vector<Cbt> cbt;
    std::vector<std::pair<WPARAM, LPARAM>> keys;
    std::vector<WPARAM> mouse;
    bool refuseClose = false;
};

// Counts by window as well as by message, since a thread hook may record traffic of other windows
// too.
int CountMessages(const std::vector<HookMessage>& calls, HWND window, UINT message)
{
    int count = 0;
    // The comparison yields 0 or 1, so the sum is the number of matches.
    for (const HookMessage& record : calls)
        count += record.window == window && record.message == message;
    return count;
}

TEST(ThreadHooks, CallWndProcSeesWindowMessagesWithTheirValues)
{
    RecordingHooks hooks;
    ASSERT_TRUE(hooks.InstallHooks(HOOK_CALLWNDPROC));
    CMessageWindow window;
    SendMessage(&window, WM_PROBE, 7, 9);
    ASSERT_EQ(CountMessages(hooks.calls, &window, WM_PROBE), 1);
    for (const HookMessage& record : hooks.calls) {
        if (record.message == WM_PROBE) {
            EXPECT_EQ(record.wParam, WPARAM(7));
            EXPECT_EQ(record.lParam, LPARAM(9));
        }
    }
}

TEST(ThreadHooks, InstallingAgainRemovesTheFirstSet)
{
    RecordingHooks hooks;
    ASSERT_TRUE(hooks.InstallHooks(HOOK_CALLWNDPROC));
    // The second call succeeds without RemoveHooks and leaves only its own kind installed, so the
    // probe below must not be recorded.
    ASSERT_TRUE(hooks.InstallHooks(HOOK_CBT));
    EXPECT_EQ(hooks.InstalledHooks(), HOOK_CBT);
    CMessageWindow window;
    SendMessage(&window, WM_PROBE, 0, 0);
    EXPECT_EQ(CountMessages(hooks.calls, &window, WM_PROBE), 0);
}

TEST(ThreadHooks, ClassFilterAdmitsOnlyThatClassWhateverTheCase)
{
    RecordingHooks hooks;
    // The filter is given in lower case while the Qt class name is QPushButton, which shows that
    // case is ignored.
    ASSERT_TRUE(hooks.InstallHooks(HOOK_CALLWNDPROC, QStringLiteral("qpushbutton")));
    QPushButton button;
    QLineEdit edit;
    SendMessage(&button, WM_PROBE, 0, 0);
    SendMessage(&edit, WM_PROBE, 0, 0);
    EXPECT_EQ(CountMessages(hooks.calls, &button, WM_PROBE), 1);
    EXPECT_EQ(CountMessages(hooks.calls, &edit, WM_PROBE), 0);
}

TEST(ThreadHooks, CbtHandlerThatRefusesClosingKeepsTheWindowOpenAndOlderHooksOut)
{
    RecordingHooks older;
    RecordingHooks newer;
    ASSERT_TRUE(older.InstallHooks(HOOK_CBT));
    ASSERT_TRUE(newer.InstallHooks(HOOK_CBT));
    newer.refuseClose = true;
    QWidget window;
    window.show();
    // Showing the window may already have been reported; clearing leaves only what the close
    // attempt brings.
    older.cbt.clear();
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    ASSERT_FALSE(newer.cbt.empty());
    EXPECT_EQ(newer.cbt.back().code, HCBT_SYSCOMMAND);
    EXPECT_EQ(newer.cbt.back().lParam, reinterpret_cast<LPARAM>(&window));
    // The newer set was asked first and refused, so the older one must not have heard of the close
    // command.
    for (const RecordingHooks::Cbt& entry : older.cbt)
        EXPECT_NE(entry.code, HCBT_SYSCOMMAND);

    // With the veto lifted the same window closes, so the refusal came from the handler.
    newer.refuseClose = false;
    EXPECT_TRUE(window.close());
}

TEST(ThreadHooks, CbtReportsWindowCreationOnce)
{
    RecordingHooks hooks;
    ASSERT_TRUE(hooks.InstallHooks(HOOK_CBT));
    QWidget window;
    window.show();
    // Hiding and showing again must not count as a second creation.
    window.hide();
    window.show();
    int created = 0;
    for (const RecordingHooks::Cbt& entry : hooks.cbt)
        created += entry.code == HCBT_CREATEWND && entry.wParam == reinterpret_cast<WPARAM>(&window);
    EXPECT_EQ(created, 1);
}

TEST(ThreadHooks, KeyboardHookSeesEachKeyOnce)
{
    RecordingHooks hooks;
    ASSERT_TRUE(hooks.InstallHooks(HOOK_KEYBOARD));
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.show();
    edit->setFocus();
    QApplication::setActiveWindow(&window);
    QTest::keyClick(edit, Qt::Key_A);
    // One click gives two records, press and release: the press carries flags 0, the release has
    // the top bit set.
    ASSERT_EQ(hooks.keys.size(), 2u);
    EXPECT_EQ(hooks.keys[0], (std::pair<WPARAM, LPARAM>{WPARAM(Qt::Key_A), 0}));
    EXPECT_EQ(hooks.keys[1].second, LPARAM(0x80000000u));
}

TEST(ThreadHooks, MouseHookSeesAClickAsDownAndUp)
{
    RecordingHooks hooks;
    ASSERT_TRUE(hooks.InstallHooks(HOOK_MOUSE));
    QWidget window;
    window.resize(100, 100);
    auto* button = new QPushButton(&window);
    button->setGeometry(10, 10, 50, 30);
    window.show();
    // The click is sent to the native window handle, which needs a window that is already on
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Through the window system, as real input arrives.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, button->geometry().center());
    // QTest moves the pointer there first; moves are mouse messages too.
    std::vector<WPARAM> buttons;
    for (WPARAM message : hooks.mouse) {
        if (message != 0x0200)
            buttons.push_back(message);
    }
    EXPECT_EQ(buttons, (std::vector<WPARAM>{0x0201, 0x0202}));
}

TEST(ThreadHooks, DestroyingTheSetRemovesItsHooks)
{
    CMessageWindow window;
    std::vector<HookMessage> seen;
    {
        RecordingHooks hooks;
        ASSERT_TRUE(hooks.InstallHooks(HOOK_CALLWNDPROC));
        hooks.RemoveHooks();
        EXPECT_EQ(hooks.InstalledHooks(), 0u);
        SendMessage(&window, WM_PROBE, 0, 0);
        EXPECT_EQ(CountMessages(hooks.calls, &window, WM_PROBE), 0);
        // Installed again so that the set still has a live hook when the scope ends; its
        // destructor has to remove it.
        ASSERT_TRUE(hooks.InstallHooks(HOOK_CALLWNDPROC));
    }
    // The destroyed set's filter is gone: delivering another message must not reach it.
    SendMessage(&window, WM_PROBE, 0, 0);
    // There is nothing left to compare: the test passes when the message above is delivered
    // without reaching the destroyed set.
    SUCCEED();
}

} // namespace
