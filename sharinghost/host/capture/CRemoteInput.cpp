#include "CRemoteInput.h"

#include "KeyTable.h"

using namespace InputFlags;

namespace {

constexpr std::uint8_t kVkShift = 0x10;
constexpr std::uint8_t kVkControl = 0x11;
constexpr std::uint8_t kVkAlt = 0x12;
constexpr std::uint8_t kVkLeftShift = 0xA0;
constexpr std::uint8_t kVkRightShift = 0xA1;

// Keysyms that stand for a character: Latin-1, the other legacy character sets
// (0x100 up to the keyboard block at 0xFD00: "€" is 0x20AC) and Unicode keysyms.
// The keyboard block (function keys, modifiers, dead keys) is the table's.
bool IsCharacter(std::uint32_t keysym)
{
    return (keysym >= 32 && keysym <= 126) || (keysym >= 160 && keysym <= 0xFCFF)
        || (keysym >= 0x01000100 && keysym <= 0x0110FFFF);
}

} // namespace

CRemoteInput::CRemoteInput(IInputDevice& device, IShareFilter& filter, int osClass)
    : m_device(device)
    , m_filter(filter)
    , m_nOsClass(osClass)
    , m_modifiers { { kVkControl, 0, false, false }, { kVkAlt, 0, false, false }, { kVkShift, 0, false, false },
                    { kVkLeftShift, 0, false, false }, { kVkRightShift, 0, false, false },
                    { kVkLevelThree, 0, false, false } }
{
}

void CRemoteInput::SetScreenSize(int width, int height)
{
    std::lock_guard lock(m_mutex);
    m_nScreenWidth = width;
    m_nScreenHeight = height;
}

bool CRemoteInput::IsBlockedCombination(std::uint32_t keysym)
{
    // Keys that reach the system rather than the shared application: the secure
    // attention sequence, killing the X server, switching virtual terminals.
    const bool system = keysym == 0xFFFF || keysym == 0xFF9F || keysym == 0xFF08
        || (keysym >= 0xFFBE && keysym <= 0xFFC9);
    return system && m_device.IsKeyDown(kVkControl) && m_device.IsKeyDown(kVkAlt);
}

void CRemoteInput::InjectKey(std::uint32_t keysym, bool down)
{
    std::lock_guard lock(m_mutex);
    if (!m_filter.IsFocusOnShare())
        return;
    if (IsBlockedCombination(keysym))
        return;
    if (IsCharacter(keysym))
        InjectCharacter(keysym, down);
    else
        InjectTableKey(keysym, down);
}

void CRemoteInput::Press(Modifier& m)
{
    m_device.KeyEvent(m.virtualKey, m_device.MapVirtualKey(m.virtualKey), m.flags);
    m.pressedByHost = true;
}

void CRemoteInput::Release(Modifier& m)
{
    m_device.KeyEvent(m.virtualKey, m_device.MapVirtualKey(m.virtualKey), m.flags | kKeyUp);
    m.releasedByHost = true;
}

void CRemoteInput::InjectCharacter(std::uint32_t keysym, bool down)
{
    // The keysym itself goes through the keyboard map, so a character the local
    // layout types on any level (ß, or @ and € with AltGr on a German keyboard)
    // arrives, not only what a US keyboard has.
    CharacterKey character;
    if (!m_device.ScanCharacter(keysym, character))
        return;
    const unsigned shiftState = character.shiftState;
    if (!down) {
        m_device.CharacterKeyEvent(character.key, false);
        return;
    }
    for (Modifier& m : m_modifiers)
        m.pressedByHost = m.releasedByHost = false;
    if ((shiftState & ShiftState::kCtrl) && !m_device.IsKeyDown(kVkControl))
        Press(m_modifiers[kCtrl]);
    if ((shiftState & ShiftState::kAlt) && !m_device.IsKeyDown(kVkAlt))
        Press(m_modifiers[kAlt]);
    if ((shiftState & ShiftState::kLevelThree) && !m_device.IsKeyDown(kVkLevelThree))
        Press(m_modifiers[kLevelThree]);
    if (shiftState & ShiftState::kShift) {
        if (!m_device.IsKeyDown(kVkShift))
            Press(m_modifiers[kShift]);
    } else if (m_nOsClass == 1) {
        if (m_device.IsKeyDown(kVkShift))
            Release(m_modifiers[kShift]);
    } else {
        if (m_device.IsKeyDown(kVkLeftShift))
            Release(m_modifiers[kLeftShift]);
        if (m_device.IsKeyDown(kVkRightShift))
            Release(m_modifiers[kRightShift]);
    }
    m_device.CharacterKeyEvent(character.key, true);
    // Put back what the host changed: right Shift, left Shift, Shift, level three, Alt, Ctrl.
    for (ModifierIndex i : { kRightShift, kLeftShift, kShift, kLevelThree, kAlt, kCtrl }) {
        Modifier& m = m_modifiers[i];
        if (m.pressedByHost)
            m_device.KeyEvent(m.virtualKey, m_device.MapVirtualKey(m.virtualKey), m.flags | kKeyUp);
        else if (m.releasedByHost)
            m_device.KeyEvent(m.virtualKey, m_device.MapVirtualKey(m.virtualKey), m.flags);
        m.pressedByHost = m.releasedByHost = false;
    }
}

void CRemoteInput::InjectTableKey(std::uint32_t keysym, bool down)
{
    const KeyTableEntry* entry = FindKey(keysym);
    if (!entry)
        return;
    std::uint8_t vk = entry->virtualKey;
    unsigned flags = (entry->extended ? kKeyExtended : 0) | (down ? 0 : kKeyUp);
    if (m_nOsClass == 1) {
        if (vk == 0xA1)
            vk = 0x10;
        else if (vk == 0xA3)
            vk = 0x11;
        else if (vk == 0xA5)
            vk = 0x12;
    }
    m_device.KeyEvent(vk, m_device.MapVirtualKey(vk), flags);
}

void CRemoteInput::InjectPointer(int x, int y, std::uint8_t buttons)
{
    std::lock_guard lock(m_mutex);
    // Before the capture reported a screen there is nothing to scale against.
    if (m_nScreenWidth <= 0 || m_nScreenHeight <= 0 || x < 0 || y < 0 || x >= m_nScreenWidth
        || y >= m_nScreenHeight)
        return;
    if (!m_filter.IsPointOnShare(x, y))
        return;
    unsigned flags = kMouseAbsolute;
    if (x != m_nLastX || y != m_nLastY)
        flags |= kMouseMove;
    const bool swapped = m_device.ButtonsSwapped();
    const std::uint8_t changed = buttons ^ m_nLastButtons;
    if (changed & 1) {
        const bool now = buttons & 1;
        flags |= swapped ? (now ? kMouseRightDown : kMouseRightUp) : (now ? kMouseLeftDown : kMouseLeftUp);
    }
    if (changed & 2)
        flags |= (buttons & 2) ? kMouseMiddleDown : kMouseMiddleUp;
    if (changed & 4) {
        const bool now = buttons & 4;
        flags |= swapped ? (now ? kMouseLeftDown : kMouseLeftUp) : (now ? kMouseRightDown : kMouseRightUp);
    }
    int wheel = 0;
    if ((buttons & 8) && !(m_nLastButtons & 8))
        wheel = kWheelDelta;
    else if ((buttons & 16) && !(m_nLastButtons & 16))
        wheel = -kWheelDelta;
    if (wheel)
        flags |= kMouseWheel;
    m_device.SetCursorPos(x, y);
    m_device.MouseEvent(flags, x * 65535 / m_nScreenWidth, y * 65535 / m_nScreenHeight, wheel);
    m_nLastButtons = buttons;
    m_nLastX = x;
    m_nLastY = y;
}
