#pragma once
// Command ids of the participant list's context menu (menu 159, "userlist").

enum UserListCommandId : int {
    ID_USERLIST_SPEAK = 33027,
    ID_USERLIST_CONTROL = 33026,
    ID_USERLIST_OPERATE = 33028,
    ID_USERLIST_CHANGE_CHAIRMAN = 32859,
    ID_USERLIST_KICKOUT = 32860,
    ID_USERLIST_WHISPER = 32861,
    ID_USERLIST_SETTINGS = 33030,
    ID_USERLIST_H323_VIDEO = 33071,
};
