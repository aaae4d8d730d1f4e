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

// The level-three shift of X layouts (AltGr: "@" and "€" on a German keyboard).
// Windows layouts report that level as Ctrl+Alt; on X it is a modifier of its
// own, so it gets a virtual key from the range Windows leaves to OEMs.
constexpr std::uint8_t kVkLevelThree = 0xE1;

// The shift state a character's level needs, as the character path presses it.
namespace ShiftState {
constexpr unsigned kShift = 1;
constexpr unsigned kCtrl = 2;
constexpr unsigned kAlt = 4;
constexpr unsigned kLevelThree = 8;
} // namespace ShiftState

// The key that types a character with the keyboard's current map: the device's
// own key (what CharacterKeyEvent takes) and the ShiftState bits of its level.
struct CharacterKey {
    std::uint32_t key = 0;
    unsigned shiftState = 0;
};

// The local keyboard and pointer as remote input drives them, in virtual-key codes
// (the character path in the device's own keys).
class IInputDevice {
public:
    virtual ~IInputDevice() = default;
    // The key and level that type the character keysym (Latin-1 or any other
    // character keysym); false when the keyboard cannot type it.
    virtual bool ScanCharacter(std::uint32_t keysym, CharacterKey& out) = 0;
    virtual void CharacterKeyEvent(std::uint32_t key, bool down) = 0;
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
