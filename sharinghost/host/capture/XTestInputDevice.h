#pragma once

#include "IInputDevice.h"
#include "XScreenConnection.h"
#include "XTestInput.h"

#include <string>

// The input device of an X display: virtual keys mapped to keysyms and keycodes,
// key state from the server's keymap, events sent through XTest on a connection
// of its own.
class XTestInputDevice : public IInputDevice {
public:
    XTestInputDevice() = default;
    // Gives back the keycode lent to characters the layout has no key for.
    ~XTestInputDevice() override;
    XTestInputDevice(const XTestInputDevice&) = delete;
    XTestInputDevice& operator=(const XTestInputDevice&) = delete;

    bool Open(const std::string& display);

    bool ScanCharacter(std::uint32_t keysym, CharacterKey& out) override;
    void CharacterKeyEvent(std::uint32_t key, bool down) override;
    bool IsKeyDown(std::uint8_t virtualKey) override;
    unsigned MapVirtualKey(std::uint8_t virtualKey) override;
    void KeyEvent(std::uint8_t virtualKey, unsigned scanCode, unsigned flags) override;
    void SetCursorPos(int x, int y) override;
    void MouseEvent(unsigned flags, int dx, int dy, int wheel) override;
    bool ButtonsSwapped() override;

    // The keysym a virtual key stands for (the extended flag picks the cursor block
    // over the keypad); 0 when none.
    static unsigned long KeysymForVirtualKey(std::uint8_t virtualKey, bool extended);

private:
    unsigned Keycode(std::uint8_t virtualKey, bool extended) const;
    // Searches the current group of the XKB map for a key that types keysym on a
    // level reached with Shift and level three only; the lowest such level wins.
    bool FindInKeyboardMap(unsigned long keysym, CharacterKey& out) const;
    // Binds keysym to a keycode the map leaves empty (the same one each time), as
    // typing tools do for characters the layout only reaches with dead keys.
    bool LendSpareKeycode(unsigned long keysym);

    XScreenConnection m_connection;
    XTestInput m_input;
    unsigned m_nSpareKeycode = 0;
};
