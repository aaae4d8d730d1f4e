/*
 * Drives the remote input code with a fake device and a fake share filter, so that key and pointer
 * injection can be checked without a real desktop. Keysyms and button masks go in through
 * InjectKey and InjectPointer; the filter decides whether they may pass, and the device records
 * what comes out. The device also tracks which keys are down, because the modifiers pressed or
 * released around a character depend on that state. Pointer tests share one input object, whose
 * last position and buttons carry over from call to call.
 */
#include "CRemoteInput.h"
#include "KeyTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace InputFlags;

// A keyboard that remembers which keys are down and records every event as
// "vk+" (down) or "vk-" (up), with "e" for the extended flag.
class RecordingDevice : public IInputDevice {
public:
    // The character's key is a virtual key here; its shift state the scan's high bits.
    bool ScanCharacter(std::uint32_t keysym, CharacterKey& out) override
    {
        const auto it = m_scan.find(keysym);
        if (it == m_scan.end())
            return false;
        // The low byte is the key and the high byte the shift state: 0x141 is key 0x41 with state
        // 1 (Shift), and 0x851 is key 0x51 with state 8 (level three).
        out.key = it->second & 0xFF;
        out.shiftState = it->second >> 8;
        return true;
    }
    void CharacterKeyEvent(std::uint32_t key, bool down) override
    {
        KeyEvent(std::uint8_t(key), std::uint8_t(key), down ? 0 : kKeyUp);
    }
    bool IsKeyDown(std::uint8_t vk) override
    {
        // The generic Shift code 0x10 also answers for the left (0xA0) and right (0xA1) keys, but
        // not the other way round: holding 0x10 does not make 0xA0 read as down.
        if (vk == 0x10)
            return m_down.count(0x10) || m_down.count(0xA0) || m_down.count(0xA1);
        return m_down.count(vk) > 0;
    }
    unsigned MapVirtualKey(std::uint8_t vk) override { return vk; }
    void KeyEvent(std::uint8_t vk, unsigned scan, unsigned flags) override
    {
        // MapVirtualKey returns its argument and CharacterKeyEvent passes the key twice, so a
        // differing scan code means the caller skipped the mapping.
        EXPECT_EQ(scan, vk);
        char text[16];
        std::snprintf(text, sizeof text, "%02X%s%s", vk, (flags & kKeyUp) ? "-" : "+", (flags & kKeyExtended) ? "e" : "");
        keys.push_back(text);
        // Injected events update the held keys as well, so a later IsKeyDown sees the modifiers
        // the code under test has just pressed or released.
        if (flags & kKeyUp)
            m_down.erase(vk);
        else
            m_down.insert(vk);
    }
    void SetCursorPos(int x, int y) override { cursor.push_back({ x, y }); }
    void MouseEvent(unsigned flags, int dx, int dy, int wheel) override { mouse.push_back({ flags, dx, dy, wheel }); }
    bool ButtonsSwapped() override { return swapped; }

    // Puts a key down without recording an event, so held keys do not show up in the expected
    // output.
    void Hold(std::uint8_t vk) { m_down.insert(vk); }

    struct Mouse {
        unsigned flags;
        int dx, dy, wheel;
    };
    std::vector<std::string> keys;
    std::vector<std::pair<int, int>> cursor;
    std::vector<Mouse> mouse;
    bool swapped = false;

private:
    // A German keyboard's few: "@" and "€" on level three of Q and E, "ß" plain on 0xDB.
    std::map<std::uint32_t, std::uint16_t> m_scan { { 'A', 0x141 }, { 'a', 0x41 }, { '!', 0x131 }, { '1', 0x31 },
                                                    { '@', 0x851 }, { 0x20AC, 0x845 }, { 0xDF, 0xDB } };
    std::set<std::uint8_t> m_down;
};

class FakeFilter : public IShareFilter {
public:
    // The share is everything left of shareRight. The default of 1 << 30 puts any ordinary screen
    // position on it.
    bool IsPointOnShare(int x, int) override { return x < shareRight; }
    bool IsFocusOnShare() override { return focus; }
    int shareRight = 1 << 30;
    bool focus = true;
};

using Keys = std::vector<std::string>;

struct KeyCase {
    const char* name;
    int osClass;
    std::vector<std::uint8_t> held;
    std::uint32_t keysym;
    bool down;
    Keys expected;
};

TEST(RemoteInput, KeyChoreography)
{
    // A character is wrapped in the modifier changes it needs, and these are undone in reverse
    // order: with both Shifts held, "a" gives A0-, A1-, 41+, A1+, A0+. Key-up events carry no
    // modifier changes. Class 1 works with the generic Shift 0x10, while class 6 releases the left
    // and right keys by their own codes. With Ctrl and Alt held, Delete, BackSpace and the tested
    // F1 and F12 are swallowed, but F13 passes.
    const KeyCase cases[] = {
        { "upperAWithShiftUp", 6, {}, 0x41, true, { "10+", "41+", "10-" } },
        { "upperAKeyUpSendsOnlyTheKey", 6, {}, 0x41, false, { "41-" } },
        { "lowerAWithShiftHeldClass1", 1, { 0x10 }, 0x61, true, { "10-", "41+", "10+" } },
        { "lowerAWithLeftShiftHeldClass6", 6, { 0xA0 }, 0x61, true, { "A0-", "41+", "A0+" } },
        { "lowerAWithBothShiftsHeldClass6", 6, { 0xA0, 0xA1 }, 0x61, true, { "A0-", "A1-", "41+", "A1+", "A0+" } },
        { "upperAWithShiftHeldTouchesNothing", 6, { 0xA0 }, 0x41, true, { "41+" } },
        { "unscannableCharacter", 6, {}, 0xE9, true, {} },
        { "latinOneCharacterOnItsOwnKey", 6, {}, 0xDF, true, { "DB+" } },
        { "atPressesLevelThree", 6, {}, '@', true, { "E1+", "51+", "E1-" } },
        { "euroIsACharacterNotATableKey", 6, {}, 0x20AC, true, { "E1+", "45+", "E1-" } },
        { "euroWithLevelThreeHeldTouchesNothing", 6, { 0xE1 }, 0x20AC, true, { "45+" } },
        { "atKeyUpSendsOnlyTheKey", 6, {}, '@', false, { "51-" } },
        { "deadKeysymIsNoCharacter", 6, {}, 0xFE51, true, {} },
        { "leftArrowIsExtended", 6, {}, 0xFF51, true, { "25+e" } },
        { "leftArrowUp", 6, {}, 0xFF51, false, { "25-e" } },
        { "rightShiftClass1IsGeneric", 1, {}, 0xFFE2, true, { "10+" } },
        { "rightShiftClass6", 6, {}, 0xFFE2, true, { "A1+" } },
        { "rightAltClass1", 1, {}, 0xFFEA, true, { "12+e" } },
        { "unknownKeysym", 6, {}, 0x1234, true, {} },
        { "ctrlAltDeleteDropped", 6, { 0x11, 0x12 }, 0xFFFF, true, {} },
        { "ctrlAltKeypadDeleteDropped", 6, { 0x11, 0x12 }, 0xFF9F, true, {} },
        { "ctrlAltBackSpaceDropped", 6, { 0x11, 0x12 }, 0xFF08, true, {} },
        { "ctrlAltF1Dropped", 6, { 0x11, 0x12 }, 0xFFBE, true, {} },
        { "ctrlAltF12Dropped", 6, { 0x11, 0x12 }, 0xFFC9, true, {} },
        { "ctrlAltF13Passes", 6, { 0x11, 0x12 }, 0xFFCA, true, { "7C+" } },
        { "ctrlDeletePasses", 6, { 0x11 }, 0xFFFF, true, { "2E+e" } },
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh device, since keys left down by one case would change the
        // modifiers of the next.
        RecordingDevice device;
        FakeFilter filter;
        for (std::uint8_t vk : c.held)
            device.Hold(vk);
        CRemoteInput input(device, filter, c.osClass);
        input.InjectKey(c.keysym, c.down);
        EXPECT_EQ(device.keys, c.expected);
    }
}

TEST(RemoteInput, KeysGoInOnlyWhileTheShareHasTheFocus)
{
    RecordingDevice device;
    FakeFilter filter;
    filter.focus = false;
    CRemoteInput input(device, filter, 6);
    input.InjectKey(0x61, true);
    input.InjectKey(0xFF0D, true);
    EXPECT_TRUE(device.keys.empty());
    filter.focus = true;
    // The filter is asked at each key, so a change of focus takes effect at once. The two earlier
    // keys are lost, not queued: only this Return comes out.
    input.InjectKey(0xFF0D, true);
    EXPECT_EQ(device.keys, Keys { "0D+" });
}

TEST(RemoteInput, KeyTableHoldsEightySevenEntries)
{
    EXPECT_EQ(kKeyTable.size(), 87u);
    EXPECT_EQ(kKeyTable.front().keysym, 0xFF08u);
    EXPECT_EQ(kKeyTable.back().keysym, 0xFFEAu);
    // Function keys run in step in both numberings: F1 is 0xFFBE and 0x70, so F24, 23 further on,
    // is 0xFFD5 and 0x87.
    const KeyTableEntry* f24 = FindKey(0xFFD5);
    ASSERT_NE(f24, nullptr);
    EXPECT_EQ(f24->virtualKey, 0x87);
    const KeyTableEntry* kp9 = FindKey(0xFFB9);
    ASSERT_NE(kp9, nullptr);
    EXPECT_EQ(kp9->virtualKey, 0x69);
    // Plain characters are not in the table; they go through ScanCharacter instead.
    EXPECT_EQ(FindKey(0x41), nullptr);
}

class Pointer : public ::testing::Test {
protected:
    // The device and filter are declared before the input object because members are built in this
    // order and the input object is given both.
    RecordingDevice m_device;
    FakeFilter m_filter;
    CRemoteInput m_input { m_device, m_filter, 6 };
};

TEST_F(Pointer, DroppedBeforeTheFirstScreenSizeAndOutsideTheScreen)
{
    m_input.InjectPointer(10, 10, 1);
    EXPECT_TRUE(m_device.mouse.empty());
    m_input.SetScreenSize(1024, 768);
    // Width and height are themselves out of range: on a 1024 by 768 screen the last accepted
    // point is 1023, 767.
    m_input.InjectPointer(1024, 10, 0);
    m_input.InjectPointer(10, 768, 0);
    m_input.InjectPointer(-1, 10, 0);
    EXPECT_TRUE(m_device.mouse.empty());
    m_input.InjectPointer(1023, 767, 0);
    ASSERT_EQ(m_device.mouse.size(), 1u);
    // Pixels are scaled to the 0 to 65535 absolute range by integer division: 1023 gives 65471 and
    // 767 gives 65449.
    EXPECT_EQ(m_device.mouse[0].dx, 1023 * 65535 / 1024);
    EXPECT_EQ(m_device.mouse[0].dy, 767 * 65535 / 768);
    EXPECT_EQ(m_device.cursor.back(), std::make_pair(1023, 767));
}

TEST_F(Pointer, OverAnotherApplicationNothingMovesAndTheStateStays)
{
    m_input.SetScreenSize(1024, 768);
    m_input.InjectPointer(10, 10, 0);
    m_filter.shareRight = 500;
    m_input.InjectPointer(600, 20, 1);
    EXPECT_EQ(m_device.mouse.size(), 1u);
    // A rejected event must not be remembered. Buttons are reported as changes from the last
    // state, so storing this press would hide a later one over the share.
    EXPECT_EQ(m_input.LastX(), 10);
    EXPECT_EQ(m_input.LastButtons(), 0);
}

TEST_F(Pointer, ButtonEdges)
{
    m_input.SetScreenSize(1024, 768);
    struct Step {
        std::uint8_t buttons;
        bool swapped;
        unsigned flags;
        int wheel;
    };
    // The steps are one sequence, each compared with the buttons of the step before. Going from 2
    // to 4 releases the middle button and presses the right in a single event. Going from 16 to 24
    // raises bit 3 alone, so the wheel turns by 120 although bit 4 is still set.
    const Step steps[] = {
        { 0, false, kMouseAbsolute | kMouseMove, 0 },
        { 1, false, kMouseAbsolute | kMouseLeftDown, 0 }, // same place: no move
        { 1, false, kMouseAbsolute, 0 },
        { 0, false, kMouseAbsolute | kMouseLeftUp, 0 },
        { 2, false, kMouseAbsolute | kMouseMiddleDown, 0 },
        { 4, false, kMouseAbsolute | kMouseMiddleUp | kMouseRightDown, 0 },
        { 0, false, kMouseAbsolute | kMouseRightUp, 0 },
        { 1, true, kMouseAbsolute | kMouseRightDown, 0 }, // swapped buttons
        { 4, true, kMouseAbsolute | kMouseRightUp | kMouseLeftDown, 0 },
        { 0, true, kMouseAbsolute | kMouseLeftUp, 0 },
        { 8, false, kMouseAbsolute | kMouseWheel, 120 },
        { 8, false, kMouseAbsolute, 0 }, // held: no second step
        { 0, false, kMouseAbsolute, 0 },
        { 8, false, kMouseAbsolute | kMouseWheel, 120 },
        { 16, false, kMouseAbsolute | kMouseWheel, -120 },
        { 24, false, kMouseAbsolute | kMouseWheel, 120 }, // bit 3 rose again
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        // Set after the input object was built, so the swap has to be looked up during injection
        // and not cached at construction.
        m_device.swapped = s.swapped;
        m_device.mouse.clear();
        m_input.InjectPointer(100, 200, s.buttons);
        ASSERT_EQ(m_device.mouse.size(), 1u);
        EXPECT_EQ(m_device.mouse[0].flags, s.flags);
        EXPECT_EQ(m_device.mouse[0].wheel, s.wheel);
    }
}

} // namespace
