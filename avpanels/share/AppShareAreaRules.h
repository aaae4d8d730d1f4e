#pragma once
// The application-sharing page's rules without a window: which controls the
// page shows in each state, what the frame-rate and colour boxes send, and
// how a "StartAppShare" item is watched. CAppShareAreaDlg (to come) calls these.

#include "AMFVariant.h"

#include <cstdint>
#include <string>

// Control ids of template 202.
enum AppShareAreaControl : int {
    IDC_APPSHARE_DESKTOP = 1069,
    IDC_APPSHARE_SHARE = 1260,
    IDC_APPSHARE_FPS_LABEL = 1264,
    IDC_APPSHARE_FPS = 1261,
    IDC_APPSHARE_COLOR = 1045,
    IDC_APPSHARE_CONTROL = 1262,
    IDC_APPSHARE_MAXIMIZE = 1042,
};

struct AppShareAreaState
{
    bool shareActive = false;
    bool ownShare = false;
    int shareType = 0; // 0 desktop stream, 1 sharing host
};

// The controls of the top row shown in a state, left to right (the maximise
// button is always shown, at the right edge). Ends with 0.
struct ShownControls
{
    int ids[7] = {};
    int count = 0;
    bool Has(int id) const;
};
ShownControls ShownControlsOf(const AppShareAreaState& state);

// The frame-rate box's text cut before the first `suffix` and read as its
// leading digits ("20 帧/秒" → 20), at most 1000; 0 when it has none.
int FrameRateOf(const std::string& text, const std::string& suffix);
// Colour box index 0 ("256") asks for 8-bit colour.
bool EightBitColourOf(int index);

// What watching a "StartAppShare" body calls on the media client.
struct AppShareViewing
{
    bool join = false;        // JoinAppShare (type 1), else PlayVideo of the desktop stream
    int shareId = 0;          // "m_SessionID" read as a decimal number
    uint32_t hostId = 0;
    std::string host;
    uint16_t port = 0;        // "m_port" cut to 16 bits
    std::string streamName;   // "liveV<host>-10000" for type 0
    int shareType = 0;
};
AppShareViewing AppShareViewingOf(const AMFVariant& body);

// A "StartAppShare" item is watched only when the sharer it names
// ("m_HostID") is the participant who published it (the server fills the
// sender in), and that is not the local user: an item naming someone else
// would send viewers to a share its sender does not own.
bool IsWatchableAnnouncement(const AMFVariant& item, uint32_t localUserId);
