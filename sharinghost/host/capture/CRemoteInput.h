#pragma once

#include "IInputDevice.h"

#include <cstdint>
#include <mutex>

// A viewer's keys and pointer turned into local input: the rules behind the
// session's key and pointer callbacks, over an input device and a share filter.
// Keys go in only while the share has the focus; Ctrl+Alt+Delete, +BackSpace and
// +F1..F12 never go in; pointer events outside the screen or before the capture
// reported its size are dropped.
class CRemoteInput {
public:
    CRemoteInput(IInputDevice& device, IShareFilter& filter, int osClass);

    // From the capture's first initialisation report on; 0 × 0 drops every pointer event.
    void SetScreenSize(int width, int height);
    void InjectKey(std::uint32_t keysym, bool down);
    void InjectPointer(int x, int y, std::uint8_t buttons);

    int LastX() const { return m_nLastX; }
    int LastY() const { return m_nLastY; }
    std::uint8_t LastButtons() const { return m_nLastButtons; }

private:
    struct Modifier {
        std::uint8_t virtualKey;
        unsigned flags;
        bool pressedByHost;
        bool releasedByHost;
    };
    enum ModifierIndex { kCtrl, kAlt, kShift, kLeftShift, kRightShift, kLevelThree, kModifierCount };

    void InjectCharacter(std::uint32_t keysym, bool down);
    void InjectTableKey(std::uint32_t keysym, bool down);
    bool IsBlockedCombination(std::uint32_t keysym);
    void Press(Modifier& m);
    void Release(Modifier& m);

    IInputDevice& m_device;
    IShareFilter& m_filter;
    int m_nOsClass;
    std::mutex m_mutex;
    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;
    int m_nLastX = 0;
    int m_nLastY = 0;
    std::uint8_t m_nLastButtons = 0;
    Modifier m_modifiers[kModifierCount];
};
