#pragma once
// Sender rules of the message bus: item name -> who may publish it and who
// may delete it. meetingd enforces them from its roster; the client checks
// live items against the same table as a second line and trusts replayed
// items as the server kept them (their sender may no longer be chairman).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class BusRule {
    // Every participant (features are gated by rights on the sender's side).
    Anyone,
    // The chairman, or anyone while the meeting has no chairman.
    ChairmanOrNoChair,
    // The chairman only.
    ChairmanOnly,
    // The chairman; while the chair is empty also the meeting's only
    // participant (the automatic chair batch at join).
    AutoChair,
    // Requests: published by their owner (associatedUserID); a forced grant
    // by the chairman or for the chairman. The id is the name followed by the
    // owner's id.
    Request,
    // The participant the item names (associatedUserID) or the chairman.
    NamedOrChairman,
    // Only the participant the item names: an announcement of one's own
    // share, which nobody may make for another.
    NamedOnly,
    // The chairman handing over, or a self-claim the server granted.
    ChairmanChange,
    // Nobody (the chair is replaced, never deleted).
    Nobody,
    // The chairman, or a participant the row's right allows.
    ChairmanOrRight,
    // The chairman, or the participant who holds the data control: what
    // everybody's data area follows (a shared web page).
    ChairmanOrControl,
};

struct BusRuleRow
{
    std::string_view name;
    BusRule publish;
    BusRule remove;
    // The right of ChairmanOrRight rows.
    std::string_view right = {};
};

inline constexpr std::array<BusRuleRow, 45> kBusRuleRows = {{
    {"ChairmanChange", BusRule::ChairmanChange, BusRule::Nobody},
    {"ChairmanMode", BusRule::AutoChair, BusRule::ChairmanOnly},
    {"LayoutMode", BusRule::AutoChair, BusRule::ChairmanOnly},
    {"LockRoom", BusRule::ChairmanOnly, BusRule::ChairmanOnly},
    {"AllowUpLoadDoc", BusRule::ChairmanOnly, BusRule::ChairmanOnly},
    {"AllowOpenAudio", BusRule::ChairmanOnly, BusRule::ChairmanOnly},
    {"AllowPublicChat", BusRule::ChairmanOnly, BusRule::ChairmanOnly},
    {"AllowPriavteChat", BusRule::ChairmanOnly, BusRule::ChairmanOnly},
    {"AllowRecord", BusRule::ChairmanOnly, BusRule::ChairmanOnly},
    {"AllowRotation", BusRule::ChairmanOnly, BusRule::ChairmanOnly},
    {"AllowOperateVote", BusRule::ChairmanOnly, BusRule::ChairmanOnly},
    {"AllowViewVote", BusRule::ChairmanOnly, BusRule::ChairmanOnly},
    {"AllowAnswer", BusRule::ChairmanOnly, BusRule::ChairmanOnly},
    {"AllowOperateQuestion", BusRule::ChairmanOnly, BusRule::ChairmanOnly},
    {"AllowWordCast", BusRule::ChairmanOnly, BusRule::ChairmanOnly},
    {"AllowBroadCast", BusRule::ChairmanOnly, BusRule::ChairmanOnly},
    {"AllowOperatePrize", BusRule::ChairmanOnly, BusRule::ChairmanOnly},
    {"SyncVideoMode", BusRule::ChairmanOnly, BusRule::ChairmanOnly},
    {"NamedMeetingUser", BusRule::ChairmanOnly, BusRule::ChairmanOnly},
    {"SetWebBaseCount", BusRule::ChairmanOnly, BusRule::ChairmanOnly},
    {"ShowUserList", BusRule::ChairmanOnly, BusRule::ChairmanOnly},
    {"ShowMeetingPeopleCount", BusRule::ChairmanOnly, BusRule::ChairmanOnly},
    {"AutoSendProblemToActiveUser", BusRule::ChairmanOnly, BusRule::ChairmanOnly},
    {"RequestSpeak", BusRule::Request, BusRule::NamedOrChairman},
    {"RequestControl", BusRule::Request, BusRule::NamedOrChairman},
    {"RequestOperate", BusRule::Request, BusRule::NamedOrChairman},
    {"ShowPicture", BusRule::NamedOrChairman, BusRule::NamedOrChairman},
    {"StartAppShare", BusRule::NamedOnly, BusRule::NamedOrChairman},
    {"SyncWatchVideo", BusRule::ChairmanOrNoChair, BusRule::ChairmanOrNoChair},
    {"MainVideoId", BusRule::ChairmanOrNoChair, BusRule::ChairmanOrNoChair},
    {"DataCurSel", BusRule::ChairmanOrNoChair, BusRule::ChairmanOrNoChair},
    {"StartLiveMeeting", BusRule::ChairmanOrNoChair, BusRule::ChairmanOrNoChair},
    {"StartRecording", BusRule::ChairmanOrNoChair, BusRule::ChairmanOrNoChair},
    {"FollowLayout", BusRule::ChairmanOrNoChair, BusRule::ChairmanOrNoChair},
    {"FollowVideo", BusRule::ChairmanOrNoChair, BusRule::ChairmanOrNoChair},
    {"LiveUserChange", BusRule::ChairmanOrNoChair, BusRule::ChairmanOrNoChair},
    {"VODPlayerMsg", BusRule::ChairmanOrNoChair, BusRule::ChairmanOrNoChair},
    // Items every participant publishes: listed so that the table names every
    // item the client acts on; any other name is Anyone as well.
    {"ZoomInfo", BusRule::Anyone, BusRule::Anyone},
    {"BeginBallot", BusRule::Anyone, BusRule::Anyone},
    {"ShowPage", BusRule::Anyone, BusRule::Anyone},
    {"ShareIE", BusRule::ChairmanOrControl, BusRule::Anyone},
    {"SystemBroadCast", BusRule::Anyone, BusRule::Anyone},
    {"WordBroadCast", BusRule::Anyone, BusRule::Anyone},
    {"PublishAQ", BusRule::Anyone, BusRule::Anyone},
    // An answerer assigned to a question, as the relayed call does it.
    {"AssignUser", BusRule::ChairmanOrRight, BusRule::ChairmanOrRight, "AllowOperateQuestion"},
}};

// The row of that name, null for a name the table does not hold (Anyone).
const BusRuleRow* FindBusRuleRow(std::string_view name);
BusRule PublishRuleOf(std::string_view name);
BusRule DeleteRuleOf(std::string_view name);

// What the judge knows about one item and the meeting when it arrives.
struct BusSenderContext
{
    uint32_t senderID = 0;
    // 0 while the meeting has no chairman; updated item by item in a batch.
    uint32_t chairmanID = 0;
    uint32_t associatedUserID = 0;
    // The item's id (the name when empty).
    std::string_view id;
    // The request's body says "force".
    bool force = false;
    // The sender is the meeting's only participant.
    bool onlyParticipant = false;
    // A self-claim of the chair may take effect (the server granted it, or
    // the meeting has no chair password and the chair is empty).
    bool selfClaimAllowed = false;
    // ChairmanOrRight rows: the sender holds the row's right.
    bool senderHoldsRight = false;
    // ChairmanOrControl rows: the sender holds the data control.
    bool senderHoldsControl = false;
};

// A forced grant counts from the chairman, or when it is for the chairman
// (the hand-over batch grants the new chairman's waiting requests).
bool IsForcedGrantAllowed(uint32_t senderID, uint32_t chairmanID, uint32_t associatedUserID);

bool MayPublishBusItem(std::string_view name, const BusSenderContext& context);
bool MayDeleteBusItem(std::string_view name, const BusSenderContext& context);

// "RequestSpeak" + "42" for a request item's id.
std::string RequestItemId(std::string_view name, uint32_t userID);

// Items that count only from the chairman or from a participant who holds a
// right of the meeting's rights table, published or deleted: a vote starts
// and stops by whoever may operate votes. Each side judges the right from
// what it knows of the sender: the client from its rights table, meetingd
// from the kept right item (or these defaults) and the sender's role.
struct BusRightRow
{
    std::string_view name;
    std::string_view right;
    // Who holds the right while the chairman has not set it: a participant
    // with the data control (speaker), an attendee (guest), the audience.
    bool speaker;
    bool guest;
    bool audit;
};

inline constexpr std::array<BusRightRow, 1> kBusRightRows = {{
    {"BeginBallot", "AllowOperateVote", true, false, false},
}};

// The row naming that item, null when the item needs no right.
const BusRightRow* FindBusRightRow(std::string_view name);
