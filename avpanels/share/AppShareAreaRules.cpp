/*
 * Turns the sharing page's state and the announced share data into plain decisions, with no window
 * involved. The state is first reduced to one situation, which then selects a row of control ids
 * from a constant table. Texts from the frame-rate box and from announcements go through one
 * bounded digit reader. The functions keep nothing between calls, so the result depends on the
 * arguments alone.
 */
#include "AppShareAreaRules.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// The top row per situation: no share, own share of each type, a watched share.
enum class Situation { Idle, OwnStream, OwnHost, Watching };

struct ShownRow
{
    Situation situation;
    std::array<int, 6> ids;
};

constexpr std::array<ShownRow, 4> kShownRows = {{
    {Situation::Idle, {IDC_APPSHARE_DESKTOP, IDC_APPSHARE_SHARE, 0, 0, 0, 0}},
    {Situation::OwnStream, {IDC_APPSHARE_SHARE, 0, 0, 0, 0, 0}},
    {Situation::OwnHost,
     {IDC_APPSHARE_SHARE, IDC_APPSHARE_FPS_LABEL, IDC_APPSHARE_FPS, IDC_APPSHARE_COLOR, IDC_APPSHARE_CONTROL, 0}},
    {Situation::Watching, {0, 0, 0, 0, 0, 0}},
}};

Situation SituationOf(const AppShareAreaState& state)
{
    // The active flag is tested first because a stopped share can leave its owner and type behind
    // in the state.
    if (!state.shareActive)
        return Situation::Idle;
    if (!state.ownShare)
        return Situation::Watching;
    return state.shareType == 1 ? Situation::OwnHost : Situation::OwnStream;
}

// Leading decimal digits; 0 without any. Bounded so a long run cannot overflow.
int LeadingNumber(const std::string& text)
{
    int value = 0;
    for (char c : text) {
        // The limit is tested before another digit is added, so the value stays at or below
        // 1000009: "1234567" stops at 123456.
        if (c < '0' || c > '9' || value > 100000)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

bool ShownControls::Has(int id) const
{
    for (int i = 0; i < count; ++i) {
        if (ids[i] == id)
            return true;
    }
    return false;
}

ShownControls ShownControlsOf(const AppShareAreaState& state)
{
    ShownControls shown;
    const Situation situation = SituationOf(state);
    for (const ShownRow& row : kShownRows) {
        if (row.situation != situation)
            continue;
        for (int id : row.ids) {
            if (id != 0)
                shown.ids[shown.count++] = id;
        }
    }
    // The longest row fills five of the seven slots, so this entry fits and a closing 0 still
    // follows it.
    shown.ids[shown.count++] = IDC_APPSHARE_MAXIMIZE;
    return shown;
}

int FrameRateOf(const std::string& text, const std::string& suffix)
{
    // An empty suffix would be found at position 0 and cut the whole text away, so it means no
    // cut.
    const size_t cut = suffix.empty() ? std::string::npos : text.find(suffix);
    // A capture period under a millisecond is no rate.
    return std::min(LeadingNumber(cut == std::string::npos ? text : text.substr(0, cut)), 1000);
}

bool EightBitColourOf(int index)
{
    return index == 0;
}

AppShareViewing AppShareViewingOf(const AMFVariant& body)
{
    AppShareViewing viewing;
    viewing.shareType = int(body["m_ShareType"].AsUInt());
    viewing.hostId = body["m_HostID"].AsUInt();
    viewing.join = viewing.shareType != 0;
    if (viewing.join) {
        viewing.shareId = LeadingNumber(body["m_SessionID"].AsString());
        viewing.host = body["m_host"].AsString();
        viewing.port = uint16_t(body["m_port"].AsUInt());
    } else {
        // Host 42 gives "liveV42-10000". StopViewing in the page builds the same name again, so
        // the two must change together.
        viewing.streamName = "liveV" + std::to_string(viewing.hostId) + "-10000";
    }
    return viewing;
}

bool IsWatchableAnnouncement(const AMFVariant& item, uint32_t localUserId)
{
    const uint32_t sender = item["senderID"].AsUInt();
    const uint32_t host = item["body"]["m_HostID"].AsUInt();
    // A zero sender is refused even if the named host is zero too. For local user 5, sender 8
    // naming 8 passes; 8 naming 9 and 5 naming 5 do not.
    return sender != 0 && host == sender && host != localUserId;
}
