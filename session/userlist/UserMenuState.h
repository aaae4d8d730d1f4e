#pragma once
// The context menu of a participant row as a pure function of the row, the
// local participant and the private-chat right.

#include <cstdint>
#include <optional>

// The clicked row as the list knows it.
struct UserMenuSubject
{
    bool hasRecord = true;
    bool cameraRow = false;
    bool inTable = true;
    uint32_t userId = 0;
    int runtimeType = 0;  // 3 telephone, 4 H.323
    int role = 0;         // 0 attendee, 1 chairman, 2 audit
    int audioStatus = 0;  // 1: has a microphone
    int floorStatus = 0;
    int controlStatus = 0;
    int operateStatus = 0;
    bool privateChatOpen = false;
};

struct UserMenuViewer
{
    bool localIsChairman = false;
    uint32_t localUserId = 0;
    bool privateChatAllowed = false;
};

struct UserMenuState
{
    bool show = false;
    // 32860 reads "hang up" (telephone and H.323 participants).
    bool hangUpText = false;
    // 33027's mark; unset: it stays as it was.
    std::optional<bool> speakChecked;
    bool controlChecked = false;
    bool operateChecked = false;
    bool speakEnabled = false;
    bool controlEnabled = false;
    bool operateEnabled = false;
    bool changeChairmanEnabled = false;
    bool kickOutEnabled = false;
    bool settingsEnabled = false;
    bool whisperEnabled = false;
    // The H.323 display command: only the chairman's (meetingd refuses it
    // from anybody else).
    bool h323VideoEnabled = false;

    // By command id; unknown commands: nullopt (left as they are).
    std::optional<bool> Enabled(int command) const;
};

UserMenuState ComputeUserMenuState(const UserMenuSubject& row, const UserMenuViewer& viewer);
