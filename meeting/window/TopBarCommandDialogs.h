#pragma once
// The dialogs the top bar's commands open that live outside the top bar:
// the prize draw's set-up (32933) and the user status list (33043).

class CTopDlg;
class IMeetingCore;
class ServerDoor;

// The prize draw reaches the server through the meeting core, the
// broadcasts through the window's door.
void RegisterTopBarCommandDialogs(CTopDlg& topBar, IMeetingCore& core, ServerDoor& door);
