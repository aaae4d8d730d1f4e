#pragma once

#include <cstdint>

// Flags of key and pointer events, with the values the host's input rules use.
namespace InputFlags {
constexpr unsigned kKeyExtended = 0x0001;
constexpr unsigned kKeyUp = 0x0002;
constexpr unsigned kMouseMove = 0x0001;
constexpr unsigned kMouseLeftDown = 0x0002;
constexpr unsigned kMouseLeftUp = 0x0004;
constexpr unsigned kMouseRightDown = 0x0008;
constexpr unsigned kMouseRightUp = 0x0010;
constexpr unsigned kMouseMiddleDown = 0x0020;
constexpr unsigned kMouseMiddleUp = 0x0040;
constexpr unsigned kMouseWheel = 0x0800;
constexpr unsigned kMouseAbsolute = 0x8000;
constexpr int kWheelDelta = 120;
} // namespace InputFlags

// The local keyboard and pointer as remote input drives them, in virtual-key codes.
class IInputDevice {
public:
    virtual ~IInputDevice() = default;
    // Shift state in the high byte (1 Shift, 2 Ctrl, 4 Alt), key in the low byte;
    // 0xFFFF when no key types the character.
    virtual std::uint16_t VkKeyScan(char character) = 0;
    virtual bool IsKeyDown(std::uint8_t virtualKey) = 0;
    virtual unsigned MapVirtualKey(std::uint8_t virtualKey) = 0;
    virtual void KeyEvent(std::uint8_t virtualKey, unsigned scanCode, unsigned flags) = 0;
    virtual void SetCursorPos(int x, int y) = 0;
    // dx, dy normalised to 0..65535 over the screen.
    virtual void MouseEvent(unsigned flags, int dx, int dy, int wheel) = 0;
    virtual bool ButtonsSwapped() = 0;
};

// What of the screen belongs to the share: a point, and whether the focus lies there.
class IShareFilter {
public:
    virtual ~IShareFilter() = default;
    virtual bool IsPointOnShare(int x, int y) = 0;
    virtual bool IsFocusOnShare() = 0;
};
