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
    bool Open(const std::string& display);

    std::uint16_t VkKeyScan(char character) override;
    bool IsKeyDown(std::uint8_t virtualKey) override;
    unsigned MapVirtualKey(std::uint8_t virtualKey) override;
    void KeyEvent(std::uint8_t virtualKey, unsigned scanCode, unsigned flags) override;
    void SetCursorPos(int x, int y) override;
    void MouseEvent(unsigned flags, int dx, int dy, int wheel) override;
    bool ButtonsSwapped() override;

    // The keysym a virtual key stands for (the extended flag picks the cursor block
    // over the keypad); 0 when none.
    static unsigned long KeysymForVirtualKey(std::uint8_t virtualKey, bool extended);
    // The virtual key of the key whose plain keysym this is (letters, digits, US punctuation).
    static int VirtualKeyForKeysym(unsigned long keysym);

private:
    unsigned Keycode(std::uint8_t virtualKey, bool extended) const;

    XScreenConnection m_connection;
    XTestInput m_input;
};
