/*
 * Turns key, character and pointer requests into XTest events. Virtual keys go through a keysym to
 * a keycode, whereas characters are searched for in the XKB map, so that the caller also learns
 * which shift state to press. A character the map cannot reach is bound to an empty keycode and
 * searched for again. That binding lives in the server's keyboard map, so the destructor removes
 * it. Open must succeed before events are sent, since lookups and events share its connection.
 */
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

// The codes 0x11 and 0x12 name no side, so the extended flag picks the right-hand key; the codes
// from 0xA0 to 0xA5 already name one and ignore the flag.
constexpr ModifierKey kModifiers[] = {
    { 0x10, XK_Shift_L, XK_Shift_L }, { 0xA0, XK_Shift_L, XK_Shift_L }, { 0xA1, XK_Shift_R, XK_Shift_R },
    { 0x11, XK_Control_L, XK_Control_R }, { 0xA2, XK_Control_L, XK_Control_L },
    { 0xA3, XK_Control_R, XK_Control_R }, { 0x12, XK_Alt_L, XK_Alt_R }, { 0xA4, XK_Alt_L, XK_Alt_L },
    { 0xA5, XK_Alt_R, XK_Alt_R }, { kVkLevelThree, XK_ISO_Level3_Shift, XK_ISO_Level3_Shift },
};

// Keysyms of Latin-1 equal their code; Unicode keysyms of Latin-1 characters
// (0x01000000 + code) are looked up as the Latin-1 keysym the layouts hold.
unsigned long MapKeysym(std::uint32_t keysym)
{
    // For example 0x010000E9 becomes 0xE9, while 0x010020AC lies outside the range and stays as it
    // is.
    if (keysym >= 0x01000020 && keysym <= 0x010000FF)
        return keysym - 0x01000000;
    return keysym;
}

} // namespace

bool XTestInputDevice::Open(const std::string& display)
{
    return m_connection.Open(display.empty() ? nullptr : display.c_str()) && m_input.Init(m_connection.Dpy());
}

unsigned long XTestInputDevice::KeysymForVirtualKey(std::uint8_t vk, bool extended)
{
    // Letters map to the lower-case keysym, the one found on the key without Shift: 'C' gives XK_a
    // + 2, which is XK_c.
    if (vk >= 'A' && vk <= 'Z')
        return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return XK_0 + (vk - '0');
    // 0x70 to 0x87 are F1 to F24, whose keysyms are consecutive: 0x87 gives XK_F1 + 23.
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
    // Reached when no entry has the wanted extended flag; the key is then taken whatever its flag,
    // so this loop must stay behind the exact match.
    for (const KeyTableEntry& e : kKeyTable)
        if (e.virtualKey == vk)
            return e.keysym;
    return 0;
}

XTestInputDevice::~XTestInputDevice()
{
    // m_connection is still alive here, because members are destroyed after this body.
    Display* display = m_connection.Dpy();
    if (!display || !m_nSpareKeycode)
        return;
    KeySym none = NoSymbol;
    // The server keeps a changed mapping after the client has gone, so the keycode is emptied
    // explicitly.
    XChangeKeyboardMapping(display, int(m_nSpareKeycode), 1, &none, 1);
    XSync(display, False);
}

bool XTestInputDevice::FindInKeyboardMap(unsigned long keysym, CharacterKey& out) const
{
    Display* display = m_connection.Dpy();
    if (!display)
        return false;
    // The map is fetched anew for each search, which is how ScanCharacter sees a symbol that
    // LendSpareKeycode has just bound.
    XkbDescPtr map = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!map)
        return false;
    XkbStateRec state {};
    const int group = XkbGetState(display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
    // The real modifiers each shift-state bit presses.
    const unsigned levelThree = XkbKeysymToModifiers(display, XK_ISO_Level3_Shift);
    const struct {
        unsigned mask;
        unsigned bit;
    } kPressable[] = { { ShiftMask, ShiftState::kShift }, { levelThree, ShiftState::kLevelThree } };
    bool found = false;
    int bestLevel = 0;
    for (int keycode = map->min_key_code; keycode <= map->max_key_code; ++keycode) {
        const int groups = XkbKeyNumGroups(map, keycode);
        if (groups == 0)
            continue;
        // A key may have fewer groups than the active one needs; with group 1 active, a key with a
        // single group is searched in group 0.
        const int g = group < groups ? group : 0;
        const XkbKeyTypePtr type = XkbKeyKeyType(map, keycode, g);
        const int width = XkbKeyGroupWidth(map, keycode, g);
        // Once a match exists, only lower levels are still of interest: after a hit on level 1,
        // later keys are checked on level 0 alone. Equal levels therefore keep the lowest keycode.
        for (int level = 0; level < width && (!found || level < bestLevel); ++level) {
            if (XkbKeySymEntry(map, keycode, level, g) != keysym)
                continue;
            // Level 0 needs no modifier; another level the modifiers of an entry that leads there.
            bool reachable = level == 0;
            unsigned shiftState = 0;
            for (int e = 0; !reachable && type && e < type->map_count; ++e) {
                const XkbKTMapEntryRec& entry = type->map[e];
                // An inactive entry cannot apply, and one without modifiers gives nothing to press
                // for a level above 0.
                if (!entry.active || entry.level != level || entry.mods.mask == 0)
                    continue;
                unsigned rest = entry.mods.mask;
                unsigned bits = 0;
                for (const auto& p : kPressable) {
                    // levelThree is 0 when the layout has no such modifier; without the p.mask
                    // test the comparison 0 == 0 would report level three as needed.
                    if (p.mask && (rest & p.mask) == p.mask) {
                        rest &= ~p.mask;
                        bits |= p.bit;
                    }
                }
                // Every modifier of the entry must be one that can be pressed. Shift plus level
                // three leaves rest at 0 and sets both bits; an entry that also needs Lock leaves
                // LockMask over and is passed by.
                if (rest == 0) {
                    reachable = true;
                    shiftState = bits;
                }
            }
            if (!reachable)
                continue;
            found = true;
            bestLevel = level;
            out.key = unsigned(keycode);
            out.shiftState = shiftState;
            break;
        }
        // Nothing beats level 0, so the remaining keycodes need no look.
        if (found && bestLevel == 0)
            break;
    }
    XkbFreeKeyboard(map, 0, True);
    return found;
}

bool XTestInputDevice::LendSpareKeycode(unsigned long keysym)
{
    Display* display = m_connection.Dpy();
    if (!display)
        return false;
    // The search for a free keycode runs until one is found; later characters reuse it, each
    // replacing the symbol bound before.
    if (!m_nSpareKeycode) {
        int first = 0, last = 0;
        XDisplayKeycodes(display, &first, &last);
        int perKeycode = 0;
        KeySym* symbols = XGetKeyboardMapping(display, KeyCode(first), last - first + 1, &perKeycode);
        if (!symbols)
            return false;
        // The highest keycode without any symbol: no key of a real keyboard sits there.
        for (int keycode = last; keycode >= first && !m_nSpareKeycode; --keycode) {
            bool empty = true;
            // The table holds perKeycode symbols for each keycode, starting at first: with first 8
            // and 7 symbols each, keycode 10 begins at index 14.
            for (int i = 0; i < perKeycode && empty; ++i)
                empty = symbols[(keycode - first) * perKeycode + i] == NoSymbol;
            if (empty)
                m_nSpareKeycode = unsigned(keycode);
        }
        XFree(symbols);
        if (!m_nSpareKeycode)
            return false;
    }
    // The symbol goes on both shift levels, so it is found on level 0 and a held Shift does not
    // change it.
    KeySym symbols[2] = { keysym, keysym };
    XChangeKeyboardMapping(display, int(m_nSpareKeycode), 2, symbols, 1);
    XSync(display, False);
    return true;
}

bool XTestInputDevice::ScanCharacter(std::uint32_t keysym, CharacterKey& out)
{
    const unsigned long symbol = MapKeysym(keysym);
    if (FindInKeyboardMap(symbol, out))
        return true;
    // The second search fills out with the lent keycode; a search without a match leaves out
    // untouched.
    return LendSpareKeycode(symbol) && FindInKeyboardMap(symbol, out);
}

void XTestInputDevice::CharacterKeyEvent(std::uint32_t key, bool down)
{
    // X keycodes lie between 8 and 255.
    if (key < 8 || key > 255)
        return;
    m_input.Key(key, down);
    m_input.Flush();
}

unsigned XTestInputDevice::Keycode(std::uint8_t vk, bool extended) const
{
    const unsigned long keysym = KeysymForVirtualKey(vk, extended);
    // 0 means no key, either because vk has no keysym or because the layout has no keycode for it;
    // callers test for it.
    return keysym ? XKeysymToKeycode(m_connection.Dpy(), keysym) : 0;
}

bool XTestInputDevice::IsKeyDown(std::uint8_t vk)
{
    // The generic modifier codes stand for either side.
    const unsigned left = Keycode(vk, false);
    // kModifiers gives 0x10 the left Shift with or without the extended flag, so the right one is
    // asked for by name. For other keys both lookups may yield the same keycode, which is then
    // queried once.
    const unsigned right = (vk == 0x10) ? XKeysymToKeycode(m_connection.Dpy(), XK_Shift_R) : Keycode(vk, true);
    return (left && m_input.IsKeycodeDown(left)) || (right && right != left && m_input.IsKeycodeDown(right));
}

unsigned XTestInputDevice::MapVirtualKey(std::uint8_t vk)
{
    return Keycode(vk, false);
}

void XTestInputDevice::KeyEvent(std::uint8_t vk, unsigned, unsigned flags)
{
    // The scan code is ignored; the keycode is looked up again from vk and the extended flag.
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
    // One call may carry several flags; they are sent in table order, so a button's press precedes
    // its release.
    for (const ButtonFlag& b : kButtons)
        if (flags & b.flag)
            m_input.Button(b.button, b.down);
    if ((flags & kMouseWheel) && wheel) {
        // X reports the wheel as clicks of button 4 (up) and button 5 (down). Only the sign of
        // wheel is used: 120 and 240 both give one click of button 4.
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
