#include "XTestInputDevice.h"

#include "KeyTable.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

using namespace InputFlags;

namespace {

struct PunctuationKey {
    std::uint8_t virtualKey;
    unsigned long keysym;
};

// The punctuation keys of a US keyboard by their virtual-key codes.
constexpr PunctuationKey kPunctuation[] = {
    { 0xBA, XK_semicolon }, { 0xBB, XK_equal }, { 0xBC, XK_comma }, { 0xBD, XK_minus },
    { 0xBE, XK_period }, { 0xBF, XK_slash }, { 0xC0, XK_grave }, { 0xDB, XK_bracketleft },
    { 0xDC, XK_backslash }, { 0xDD, XK_bracketright }, { 0xDE, XK_apostrophe }, { 0x20, XK_space },
};

struct ModifierKey {
    std::uint8_t virtualKey;
    unsigned long plain;
    unsigned long extended;
};

constexpr ModifierKey kModifiers[] = {
    { 0x10, XK_Shift_L, XK_Shift_L }, { 0xA0, XK_Shift_L, XK_Shift_L }, { 0xA1, XK_Shift_R, XK_Shift_R },
    { 0x11, XK_Control_L, XK_Control_R }, { 0xA2, XK_Control_L, XK_Control_L },
    { 0xA3, XK_Control_R, XK_Control_R }, { 0x12, XK_Alt_L, XK_Alt_R }, { 0xA4, XK_Alt_L, XK_Alt_L },
    { 0xA5, XK_Alt_R, XK_Alt_R },
};

} // namespace

bool XTestInputDevice::Open(const std::string& display)
{
    return m_connection.Open(display.empty() ? nullptr : display.c_str()) && m_input.Init(m_connection.Dpy());
}

unsigned long XTestInputDevice::KeysymForVirtualKey(std::uint8_t vk, bool extended)
{
    if (vk >= 'A' && vk <= 'Z')
        return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return XK_0 + (vk - '0');
    if (vk >= 0x70 && vk <= 0x87)
        return XK_F1 + (vk - 0x70);
    for (const ModifierKey& m : kModifiers)
        if (m.virtualKey == vk)
            return extended ? m.extended : m.plain;
    for (const PunctuationKey& p : kPunctuation)
        if (p.virtualKey == vk)
            return p.keysym;
    // The cursor block carries the extended flag; without it the key is the keypad's.
    for (const KeyTableEntry& e : kKeyTable)
        if (e.virtualKey == vk && (e.extended != 0) == extended)
            return e.keysym;
    for (const KeyTableEntry& e : kKeyTable)
        if (e.virtualKey == vk)
            return e.keysym;
    return 0;
}

int XTestInputDevice::VirtualKeyForKeysym(unsigned long keysym)
{
    if (keysym >= XK_a && keysym <= XK_z)
        return 'A' + static_cast<int>(keysym - XK_a);
    if (keysym >= XK_0 && keysym <= XK_9)
        return '0' + static_cast<int>(keysym - XK_0);
    for (const PunctuationKey& p : kPunctuation)
        if (p.keysym == keysym)
            return p.virtualKey;
    return -1;
}

std::uint16_t XTestInputDevice::VkKeyScan(char character)
{
    const unsigned long keysym = static_cast<unsigned char>(character);
    int level = 0;
    const unsigned keycode = m_input.KeycodeForKeysym(keysym, level);
    if (!keycode)
        return 0xFFFF;
    const int vk = VirtualKeyForKeysym(XkbKeycodeToKeysym(m_connection.Dpy(), keycode, 0, 0));
    if (vk < 0)
        return 0xFFFF;
    return static_cast<std::uint16_t>((level == 1 ? 0x100 : 0) | vk);
}

unsigned XTestInputDevice::Keycode(std::uint8_t vk, bool extended) const
{
    const unsigned long keysym = KeysymForVirtualKey(vk, extended);
    return keysym ? XKeysymToKeycode(m_connection.Dpy(), keysym) : 0;
}

bool XTestInputDevice::IsKeyDown(std::uint8_t vk)
{
    // The generic modifier codes stand for either side.
    const unsigned left = Keycode(vk, false);
    const unsigned right = (vk == 0x10) ? XKeysymToKeycode(m_connection.Dpy(), XK_Shift_R) : Keycode(vk, true);
    return (left && m_input.IsKeycodeDown(left)) || (right && right != left && m_input.IsKeycodeDown(right));
}

unsigned XTestInputDevice::MapVirtualKey(std::uint8_t vk)
{
    return Keycode(vk, false);
}

void XTestInputDevice::KeyEvent(std::uint8_t vk, unsigned, unsigned flags)
{
    const unsigned keycode = Keycode(vk, flags & kKeyExtended);
    if (!keycode)
        return;
    m_input.Key(keycode, !(flags & kKeyUp));
    m_input.Flush();
}

void XTestInputDevice::SetCursorPos(int x, int y)
{
    m_input.MotionTo(x, y);
}

void XTestInputDevice::MouseEvent(unsigned flags, int, int, int wheel)
{
    // The position came with SetCursorPos; buttons are physical, so X's pointer
    // mapping swaps them exactly as the rules expect.
    struct ButtonFlag {
        unsigned flag;
        unsigned button;
        bool down;
    };
    static constexpr ButtonFlag kButtons[] = {
        { kMouseLeftDown, 1, true }, { kMouseLeftUp, 1, false }, { kMouseMiddleDown, 2, true },
        { kMouseMiddleUp, 2, false }, { kMouseRightDown, 3, true }, { kMouseRightUp, 3, false },
    };
    for (const ButtonFlag& b : kButtons)
        if (flags & b.flag)
            m_input.Button(b.button, b.down);
    if ((flags & kMouseWheel) && wheel) {
        const unsigned button = wheel > 0 ? 4 : 5;
        m_input.Button(button, true);
        m_input.Button(button, false);
    }
    m_input.Flush();
}

bool XTestInputDevice::ButtonsSwapped()
{
    return m_input.ButtonsSwapped();
}
