// gtest before Xlib: Xlib's macros (None, Bool) break gtest's templates.
#include <gtest/gtest.h>

#include "CRemoteInput.h"
#include "TestWindow.h"
#include "XShareFilter.h"
#include "XTestInputDevice.h"
#include "XvfbServer.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kSharedPid = 1111;
constexpr std::uint32_t kOtherPid = 2222;

// The characters typed into a window, read from its KeyPress events until
// `expected` characters arrived or ten seconds passed.
std::string TypedText(TestWindow& window, std::size_t expected)
{
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (text.size() < expected && std::chrono::steady_clock::now() < deadline) {
        XEvent event;
        if (!XCheckTypedWindowEvent(window.Dpy(), window.Id(), KeyPress, &event)) {
            std::this_thread::sleep_for(5ms);
            continue;
        }
        char buffer[8] = {};
        KeySym keysym = 0;
        const int n = XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
        text.append(buffer, n);
    }
    return text;
}

struct TypedKey {
    KeySym typed = 0; // what the key gave with the modifiers of its press
    KeySym plain = 0; // what the same key gives without modifiers
};

// The next key other than a modifier pressed in the window, read with the
// keyboard map as it is now (zeros after ten seconds without one).
TypedKey NextTypedKey(TestWindow& window)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        XEvent event;
        if (!XCheckTypedWindowEvent(window.Dpy(), window.Id(), KeyPress, &event)) {
            std::this_thread::sleep_for(5ms);
            continue;
        }
        XkbDescPtr map = XkbGetMap(window.Dpy(), XkbAllClientInfoMask, XkbUseCoreKbd);
        if (!map)
            return {};
        unsigned consumed = 0;
        TypedKey key;
        XkbTranslateKeyCode(map, KeyCode(event.xkey.keycode), event.xkey.state, &consumed, &key.typed);
        XkbTranslateKeyCode(map, KeyCode(event.xkey.keycode), 0, &consumed, &key.plain);
        XkbFreeKeyboard(map, 0, True);
        if (!IsModifierKey(key.typed) && key.typed != XK_ISO_Level3_Shift)
            return key;
    }
    return {};
}

// Runs setxkbmap on the test's own X server; true when it set the layout.
bool SetLayout(const std::string& display, const char* layout)
{
    const pid_t child = fork();
    if (child == 0) {
        execlp("setxkbmap", "setxkbmap", "-display", display.c_str(), layout, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ButtonPressed(TestWindow& window, unsigned button, int& x, int& y)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        XEvent event;
        if (XCheckTypedWindowEvent(window.Dpy(), window.Id(), ButtonPress, &event)) {
            x = event.xbutton.x;
            y = event.xbutton.y;
            return event.xbutton.button == button;
        }
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

class RemoteInputOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.Start(800, 600, 24));
        ASSERT_TRUE(m_shared.Create(m_server.Name(), 0, 0, 400, 300, kSharedPid, "shared"));
        ASSERT_TRUE(m_other.Create(m_server.Name(), 400, 0, 400, 300, kOtherPid, "other"));
        ASSERT_TRUE(m_device.Open(m_server.Name()));
        ASSERT_TRUE(m_filter.Open(m_server.Name()));
        m_filter.SetShare(static_cast<std::uint32_t>(m_shared.Id()));
        m_input.SetScreenSize(800, 600);
    }
    void TypeKeysym(std::uint32_t keysym)
    {
        m_input.InjectKey(keysym, true);
        m_input.InjectKey(keysym, false);
    }

    XvfbServer m_server;
    TestWindow m_shared;
    TestWindow m_other;
    XTestInputDevice m_device;
    XShareFilter m_filter;
    CRemoteInput m_input { m_device, m_filter, 6 };
};

TEST_F(RemoteInputOnX, KeysReachTheFocusedSharedWindowWithShiftHandling)
{
    m_shared.Focus();
    for (std::uint32_t keysym : { 'A', 'b', '1', '!', 'z' })
        TypeKeysym(keysym);
    TypeKeysym(XK_Return);
    EXPECT_EQ(TypedText(m_shared, 6), "Ab1!z\r");
    // Shift was pressed for 'A' and '!' only, and let go again.
    EXPECT_FALSE(m_device.IsKeyDown(0x10));
}

TEST_F(RemoteInputOnX, AGermanLayoutTypesLatinOneAndLevelThreeCharacters)
{
    ASSERT_TRUE(SetLayout(m_server.Name(), "de")) << "setxkbmap: x11-xkb-utils is in scripts/packages.txt";
    m_shared.Focus();
    // "ß" has its own key, "@" and "€" sit on level three of Q and E, "é" has no key
    // (only a dead key and E): each must arrive as itself, from the key named.
    const struct {
        const char* name;
        std::uint32_t keysym;
        KeySym plain; // the key's own symbol: level three typed on Q and E
    } cases[] = { { "eacute", XK_eacute, XK_eacute }, { "ssharp", XK_ssharp, XK_ssharp }, { "at", XK_at, XK_q },
                  { "EuroSign", XK_EuroSign, XK_e }, { "z after them", XK_z, XK_z }, { "Z", XK_Z, XK_z } };
    for (const auto& c : cases) {
        TypeKeysym(c.keysym);
        const TypedKey key = NextTypedKey(m_shared);
        EXPECT_EQ(key.typed, KeySym(c.keysym)) << c.name;
        EXPECT_EQ(key.plain, c.plain) << c.name;
        EXPECT_FALSE(m_device.IsKeyDown(kVkLevelThree)) << c.name << ": level three let go again";
        EXPECT_FALSE(m_device.IsKeyDown(0x10)) << c.name << ": Shift let go again";
    }
}

TEST_F(RemoteInputOnX, KeysWhileAnotherProcessHasTheFocusGoNowhere)
{
    m_other.Focus();
    TypeKeysym('x');
    m_shared.Focus();
    TypeKeysym('y');
    EXPECT_EQ(TypedText(m_shared, 1), "y");
    m_other.Sync();
    XEvent event;
    EXPECT_FALSE(XCheckTypedWindowEvent(m_other.Dpy(), m_other.Id(), KeyPress, &event));
}

TEST_F(RemoteInputOnX, ClicksReachTheSharedWindowAndNotAnotherProcess)
{
    m_input.InjectPointer(100, 120, 0);
    m_input.InjectPointer(100, 120, 1);
    m_input.InjectPointer(100, 120, 0);
    int x = 0, y = 0;
    EXPECT_TRUE(ButtonPressed(m_shared, 1, x, y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 120);

    // Over the other process's window: the pointer stays where it was.
    m_input.InjectPointer(500, 100, 1);
    m_input.InjectPointer(500, 100, 0);
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(m_other.Dpy(), DefaultRootWindow(m_other.Dpy()), &root, &child, &rx, &ry, &wx, &wy, &mask);
    EXPECT_EQ(rx, 100);
    EXPECT_EQ(ry, 120);
    XEvent event;
    m_other.Sync();
    EXPECT_FALSE(XCheckTypedWindowEvent(m_other.Dpy(), m_other.Id(), ButtonPress, &event));
}

TEST_F(RemoteInputOnX, WheelStepsArriveAsButtonsFourAndFive)
{
    m_input.InjectPointer(50, 50, 0);
    m_input.InjectPointer(50, 50, 8);
    int x = 0, y = 0;
    EXPECT_TRUE(ButtonPressed(m_shared, 4, x, y));
    m_input.InjectPointer(50, 50, 16);
    EXPECT_TRUE(ButtonPressed(m_shared, 5, x, y));
}

TEST(VirtualKeys, KeysymsBothWays)
{
    EXPECT_EQ(XTestInputDevice::KeysymForVirtualKey('Q', false), static_cast<unsigned long>(XK_q));
    EXPECT_EQ(XTestInputDevice::KeysymForVirtualKey(0x25, true), static_cast<unsigned long>(XK_Left));
    EXPECT_EQ(XTestInputDevice::KeysymForVirtualKey(0x25, false), static_cast<unsigned long>(XK_KP_Left));
    EXPECT_EQ(XTestInputDevice::KeysymForVirtualKey(0x70, false), static_cast<unsigned long>(XK_F1));
    EXPECT_EQ(XTestInputDevice::KeysymForVirtualKey(0x11, true), static_cast<unsigned long>(XK_Control_R));
    EXPECT_EQ(XTestInputDevice::KeysymForVirtualKey(0x0D, false), static_cast<unsigned long>(XK_Return));
    EXPECT_EQ(XTestInputDevice::KeysymForVirtualKey(0xFF, false), 0ul);
    EXPECT_EQ(XTestInputDevice::KeysymForVirtualKey(0xBA, false), static_cast<unsigned long>(XK_semicolon));
    EXPECT_EQ(XTestInputDevice::KeysymForVirtualKey(kVkLevelThree, false),
              static_cast<unsigned long>(XK_ISO_Level3_Shift));
}

} // namespace
