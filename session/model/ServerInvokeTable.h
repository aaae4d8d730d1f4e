#pragma once
// The 51 server invokes the meeting window handles, in compare order. The
// window keeps one handler row per name, found by name, so adding an invoke
// is one line here and one row there; CoversServerInvokes lets the window's
// table prove at compile time that it has exactly one row for every name.

#include <array>
#include <string_view>

inline constexpr std::array<std::string_view, 51> kServerInvokeNames = {
    "ClientFunc_EnablePresence",
    "ClientFunc_UserIn",
    "ClientFunc_UserInList",
    "Remote_MsgList",
    "Remote_PubMsg",
    "Remote_DelMsg",
    "Remote_PubMsgMulti",
    "Remote_DelMsgMulti",
    "Remote_GetUserList",
    "ClientFunc_ClientProperty",
    "ClientFunc_SharpsChange",
    "ClientFunc_WBScroll",
    "ClientFunc_AddNewFile",
    "ClientFunc_DelNewFile",
    "ClientFunc_ReceiveText",
    "ClientFunc_SharpsChangeAll",
    "ClientFunc_UserOut",
    "ClientFunc_WatchBuddyVideo",
    "ClientFunc_UnWatchBuddyVideo",
    "ClientFunc_GetAVProp",
    "ClientFunc_GetAVPropACK",
    "ClientFunc_SetAVProp",
    "ClientFunc_MeetingSyncCycle",
    "ClientFunc_MoveCamera",
    "ClientFunc_DocsAll",
    "ClientFunc_AddDoc",
    "ClientFunc_PreloadPage",
    "ClientFunc_GetFileList",
    "ClientFunc_ChairmanKickOut",
    "ClientFunc_OnLaserPenInfo",
    "ClientFunc_DeleteVoteInfo",
    "ClientFunc_RemoteControl",
    "ClientFunc_SetFlashFilePlayState",
    "ClientFunc_NamedMeetingUserACK",
    "ClientFunc_FeedBack",
    "ClientFunc_GetQuestInfo",
    "ClientFunc_AnswerNewQuestion",
    "ClientFunc_StartPrize",
    "ClientFunc_GetPrize",
    "ClientFunc_SystemBroadCast",
    "ClientFunc_VoiceResponse",
    "ClientFunc_AssignUser",
    "ClientFunc_PublishProblem",
    "ClientFunc_OtherVote",
    "ClientFunc_ClearQA",
    "ClientFunc_RING",
    "ClientFunc_ACTIVE",
    "ClientFunc_HANGUP",
    "ClientFunc_H323Connected",
    "ClientFunc_H323Hangup",
    "ClientFunc_H323Ringing",
};

// The index of the exactly (case-sensitively) equal name, -1 for none.
int FindServerInvoke(std::string_view name);

// True when `rows` (records with a `name`) hold every name of
// kServerInvokeNames exactly once and no other name.
template <class Rows>
constexpr bool CoversServerInvokes(const Rows& rows)
{
    for (const auto& row : rows) {
        int listed = 0;
        for (std::string_view name : kServerInvokeNames)
            listed += name == row.name;
        if (listed != 1)
            return false;
    }
    for (std::string_view name : kServerInvokeNames) {
        int held = 0;
        for (const auto& row : rows)
            held += row.name == name;
        if (held != 1)
            return false;
    }
    return true;
}
