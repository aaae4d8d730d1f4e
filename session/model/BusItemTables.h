#pragma once
// The message-bus item names the meeting window acts on, in compare order:
// 47 on the publish side, 22 on the delete side. The window keeps its
// handlers in arrays of the same order, one slot per row. Who may send an
// item is platform/meetingbus's table, the one meetingd and the window share.

#include <array>
#include <string_view>

struct BusItemRow
{
    std::string_view name;
};

inline constexpr std::array<BusItemRow, 47> kBusPublishRows = {{
    {"RequestSpeak"},
    {"ChairmanChange"},
    {"ChairmanMode"},
    {"ZoomInfo"},
    {"LayoutMode"},
    {"SyncVideoMode"},
    {"SyncWatchVideo"},
    {"LockRoom"},
    {"AllowRecord"},
    {"AllowRotation"},
    {"AllowPriavteChat"},
    {"AllowPublicChat"},
    {"AllowAnswer"},
    {"AllowOperateQuestion"},
    {"AllowOperateVote"},
    {"AllowViewVote"},
    {"AllowWordCast"},
    {"AllowBroadCast"},
    {"AllowOperatePrize"},
    {"AllowUpLoadDoc"},
    {"AllowOpenAudio"},
    {"MainVideoId"},
    {"StartAppShare"},
    {"BeginBallot"},
    {"ShowPage"},
    {"RequestControl"},
    {"RequestOperate"},
    {"ShareIE"},
    {"SetFlashFilePlayState"},
    {"DataCurSel"},
    {"SystemBroadCast"},
    {"WordBroadCast"},
    {"AutoSendProblemToActiveUser"},
    {"ShowUserList"},
    {"ShowMeetingPeopleCount"},
    {"AssignUser"},
    {"StartLiveMeeting"},
    {"StartRecording"},
    {"ShowPicture"},
    {"PublishAQ"},
    {"FollowLayout"},
    {"FollowVideo"},
    {"gotoStep"},
    {"NamedMeetingUser"},
    {"LiveUserChange"},
    {"playBKMusic"},
    {"VODPlayerMsg"},
}};

inline constexpr std::array<BusItemRow, 22> kBusDeleteRows = {{
    {"RequestSpeak"},
    {"ChairmanMode"},
    {"SyncVideoMode"},
    {"SyncWatchVideo"},
    {"LockRoom"},
    {"MainVideoId"},
    {"StartAppShare"},
    {"RequestControl"},
    {"RequestOperate"},
    {"BeginBallot"},
    {"ShareIE"},
    {"DataCurSel"},
    {"StartLiveMeeting"},
    {"StartRecording"},
    {"ShowPicture"},
    {"PublishAQ"},
    {"FollowLayout"},
    {"FollowVideo"},
    {"LiveUserChange"},
    {"ShowUserList"},
    {"ShowMeetingPeopleCount"},
    {"VODPlayerMsg"},
}};

// The index of the row with exactly that name, -1 for none.
int FindBusPublishRow(std::string_view name);
int FindBusDeleteRow(std::string_view name);

