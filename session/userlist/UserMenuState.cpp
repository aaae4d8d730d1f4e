/*
 * Derives marks and enabled items from the row and the viewer, starting from a state in which the
 * menu is hidden and all is disabled. Each rule then switches on what it allows, so an item that
 * no rule mentions stays disabled.
 */
#include "UserMenuState.h"

#include "UserListCommands.h"

std::optional<bool> UserMenuState::Enabled(int command) const
{
    switch (command) {
    case ID_USERLIST_SPEAK: return speakEnabled;
    case ID_USERLIST_CONTROL: return controlEnabled;
    case ID_USERLIST_OPERATE: return operateEnabled;
    case ID_USERLIST_CHANGE_CHAIRMAN: return changeChairmanEnabled;
    case ID_USERLIST_KICKOUT: return kickOutEnabled;
    case ID_USERLIST_SETTINGS: return settingsEnabled;
    case ID_USERLIST_WHISPER: return whisperEnabled;
    case ID_USERLIST_H323_VIDEO: return h323VideoEnabled;
    default: return std::nullopt;
    }
}

UserMenuState ComputeUserMenuState(const UserMenuSubject& row, const UserMenuViewer& viewer)
{
    UserMenuState state;
    if (!row.hasRecord || row.cameraRow || !row.inTable)
        return state;
    state.show = true;
    const bool terminal = row.runtimeType == 3 || row.runtimeType == 4;
    const bool hasMicrophone = row.audioStatus == 1;
    const bool own = row.userId == viewer.localUserId;
    state.hangUpText = terminal;
    if (hasMicrophone)
        state.speakChecked = row.floorStatus == 1;
    state.controlChecked = row.controlStatus == 1;
    // Control implies operate: controlStatus 1 sets both marks, while a status of 2 sets neither.
    state.operateChecked = row.controlStatus == 1 || row.operateStatus == 1;

    state.h323VideoEnabled = viewer.localIsChairman;
    if (viewer.localIsChairman) {
        state.speakEnabled = hasMicrophone && !terminal;
        if (!terminal) {
            // For an audit participant (role 2) the rights, the handover and the settings stay
            // disabled; private chat and kick-out do not depend on the role.
            if (row.role != 2) {
                state.controlEnabled = true;
                state.operateEnabled = true;
                // Stricter than !terminal: a runtimeType of 1 could be given control but not the
                // chair.
                state.changeChairmanEnabled = !own && row.runtimeType == 0;
                state.settingsEnabled = true;
            }
            // The chairman's private chat does not depend on privateChatAllowed, unlike the
            // attendee's below.
            state.whisperEnabled = !row.privateChatOpen && !own;
        }
        state.kickOutEnabled = !own;
    } else if (!terminal) {
        state.whisperEnabled = viewer.privateChatAllowed && !own && !row.privateChatOpen;
        state.settingsEnabled = own;
    }
    return state;
}
