#pragma once
// The message-bus item names the meeting window acts on, in compare order:
// 47 on the publish side, 22 on the delete side. Each row carries who may
// send a live item of that name; the window keeps its handlers in arrays of
// the same order, one slot per row.
//
// Sender rules (the server enforces the same, from its roster; a client
// checks live items as a second line and trusts replayed ones as kept):
// - Anyone: every participant (features gated by rights on the sender's side).
// - Chairman: the chairman, or anyone while the meeting has no chairman, so
//   that the automatic chair batch goes through.
// - NamedOrChairman: the participant the item names (associatedUserID; its
//   own request or picture) or the chairman (a grant).
// - ChairmanChange: the chairman handing over; naming oneself only with the
//   chair password's session or in a meeting without one.

#include <array>
#include <string_view>

enum class BusSenderRule {
    Anyone,
    Chairman,
    NamedOrChairman,
    ChairmanChange,
};

struct BusItemRow
{
    std::string_view name;
    BusSenderRule sender;
};

using enum BusSenderRule;

inline constexpr std::array<BusItemRow, 47> kBusPublishRows = {{
    {"RequestSpeak", NamedOrChairman},
    {"ChairmanChange", ChairmanChange},
    {"ChairmanMode", Chairman},
    {"ZoomInfo", Anyone},
    {"LayoutMode", Chairman},
    {"SyncVideoMode", Chairman},
    {"SyncWatchVideo", Chairman},
    {"LockRoom", Chairman},
    {"AllowRecord", Chairman},
    {"AllowRotation", Chairman},
    {"AllowPriavteChat", Chairman},
    {"AllowPublicChat", Chairman},
    {"AllowAnswer", Chairman},
    {"AllowOperateQuestion", Chairman},
    {"AllowOperateVote", Chairman},
    {"AllowViewVote", Chairman},
    {"AllowWordCast", Chairman},
    {"AllowBroadCast", Chairman},
    {"AllowOperatePrize", Chairman},
    {"AllowUpLoadDoc", Chairman},
    {"AllowOpenAudio", Chairman},
    {"MainVideoId", Chairman},
    {"StartAppShare", Anyone},
    {"BeginBallot", Anyone},
    {"ShowPage", Anyone},
    {"RequestControl", NamedOrChairman},
    {"RequestOperate", NamedOrChairman},
    {"ShareIE", Anyone},
    {"SetFlashFilePlayState", Anyone},
    {"DataCurSel", Chairman},
    {"SystemBroadCast", Anyone},
    {"WordBroadCast", Anyone},
    {"AutoSendProblemToActiveUser", Chairman},
    {"ShowUserList", Chairman},
    {"ShowMeetingPeopleCount", Chairman},
    {"AssignUser", Anyone},
    {"StartLiveMeeting", Chairman},
    {"StartRecording", Chairman},
    {"ShowPicture", NamedOrChairman},
    {"PublishAQ", Anyone},
    {"FollowLayout", Chairman},
    {"FollowVideo", Chairman},
    {"gotoStep", Anyone},
    {"NamedMeetingUser", Chairman},
    {"LiveUserChange", Chairman},
    {"playBKMusic", Anyone},
    {"VODPlayerMsg", Chairman},
}};

inline constexpr std::array<BusItemRow, 22> kBusDeleteRows = {{
    {"RequestSpeak", NamedOrChairman},
    {"ChairmanMode", Chairman},
    {"SyncVideoMode", Chairman},
    {"SyncWatchVideo", Chairman},
    {"LockRoom", Chairman},
    {"MainVideoId", Chairman},
    {"StartAppShare", Anyone},
    {"RequestControl", NamedOrChairman},
    {"RequestOperate", NamedOrChairman},
    {"BeginBallot", Anyone},
    {"ShareIE", Anyone},
    {"DataCurSel", Chairman},
    {"StartLiveMeeting", Chairman},
    {"StartRecording", Chairman},
    {"ShowPicture", NamedOrChairman},
    {"PublishAQ", Anyone},
    {"FollowLayout", Chairman},
    {"FollowVideo", Chairman},
    {"LiveUserChange", Chairman},
    {"ShowUserList", Chairman},
    {"ShowMeetingPeopleCount", Chairman},
    {"VODPlayerMsg", Chairman},
}};

// The index of the row with exactly that name, -1 for none.
int FindBusPublishRow(std::string_view name);
int FindBusDeleteRow(std::string_view name);

// Whether a live item of this rule may come from `senderID`. `chairmanID` is
// 0 while the meeting has no chairman; `associatedUserID` is the user the
// item names. ChairmanChange items naming their sender are checked by the
// server's chair password, so here they pass like the chairman's own.
bool IsAllowedBusSender(BusSenderRule rule, unsigned senderID, unsigned chairmanID, unsigned associatedUserID);
