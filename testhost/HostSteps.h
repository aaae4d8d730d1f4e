#pragma once
// The steps the test host takes from standard input, one JSON object a line:
//   {"step": "press", "panel": "top", "id": 1070}        click a button
//   {"step": "fill", "panel": "dialog", "id": 1001, "text": "..."}  set an edit's text, a box's
//                                                        item or a list's row by its text
//   {"step": "menu", "panel": "top", "command": 32995}   WM_COMMAND to a panel
//   {"step": "sysmenu", "command": 16}                   WM_SYSCOMMAND to the window
//   {"step": "end-dialog", "result": 1}                  end the modal dialog
//   {"step": "check", "panel": "dialog", "id": 1266, "text": "AllowRecord", "column": 2}
//                                                        click the check box of a list cell; the row
//                                                        is the one whose first cell holds that key
//   {"step": "answer-boxes", "result": 6}                how message boxes are answered
//   {"step": "wait", "key": "rows", "value": 3, "timeoutMs": 20000}
//   {"step": "state"}                                    report the state now
//   {"step": "exit"}                                     the leave confirmation
//   {"step": "leave"}                                    leave without asking
//   {"step": "select-user", "id": 42}                    select that participant's row in
//                                                        the user list and report its menu
//   {"step": "ask", "text": "..."}                       a question from the questions page
//   {"step": "share", "kind": 1, "id": 4194311, "text": "name"}
//                                                        the sharing page's share button, the chooser
//                                                        answering with that kind (0 a window or the
//                                                        desktop as a stream, 1 the host, 2 a region),
//                                                        window and name
//   {"step": "give-control", "id": 42}                   the sharing page's control button, the picker
//                                                        answering with that participant
//   {"step": "view-click", "x": 10, "y": 10}             a left click on the viewer frame at that point
//                                                        of the watched share's picture
//   {"step": "grab", "panel": "share", "text": "/path.png"}  a picture of a panel, saved as PNG
//   {"step": "look", "x": 110, "y": 110}                 reports the watched picture's colour at that
//                                                        point as a "look" event
//   {"step": "qa-select", "text": "..."}                 the questions page's entry of that
//                                                        question; reports its menu ("qa-menu")
//   {"step": "qa-assign", "id": 42}                      assign the selected question to that
//                                                        participant, as the picker would
//   {"step": "choose-file", "text": "/path/deck.pdf"}    the open-file dialogs of document uploads
//                                                        answer with that file from now on
//   {"step": "upload-document"}                          the data area's upload command
//   {"step": "format", "text": "#ff0000", "value": {"bold": true, "points": 12}}
//                                                        the public pane's send format, as the font
//                                                        and colour dialogs would choose it
//   {"step": "upload", "text": "/path/file"}             the shared-files page's upload, the open
//                                                        dialog answering with that file (a receivers
//                                                        dialog that comes is answered with "check"
//                                                        and "end-dialog")
//   {"step": "download", "id": 0, "text": "/path/file"}  the download link of that download row, the
//                                                        save dialog answering with that path
//   {"step": "delete-upload", "id": 0}                   the delete link of that own upload row
//   {"step": "media-open", "text": "/path/clip.mp4"} the media panel's Open, the file chooser
//                                                        answering with that file
//   {"step": "vod-start", "id": 0}                       the "start" link of that row of the
//                                                        recorded-meeting page
// Panels: "main", "top", "bottom", "userlist", "data", "doclist",
// "exchange", "video", "share" (the data area's sharing page), "qa" (the
// questions page: its buttons, filters and menu commands on the selected
// entry), "dialog" (the modal dialog on top), "media" (the media-file panel)
// and "vod" (the recorded-meeting page).

#include <QJsonObject>
#include <QString>

struct HostStep
{
    enum class Kind { Press, Fill, Menu, SysMenu, EndDialog, AnswerBoxes, Wait, State, Exit, Leave, SelectUser, Check, Ask,
                      Share, GiveControl, ViewClick, Grab, Look, QaSelect, QaAssign,
                      VoteRow, VoteOption, ChooseFile, UploadDocument, CutScreen, Format, Upload, Download,
                      DeleteUpload, MediaOpen, VodStart };

    Kind kind = Kind::State;
    QString panel;
    int id = 0;       // control id, command or dialog result
    QString text;
    QString key;      // for wait: a key of the state report
    QJsonValue value; // for wait: the value it must reach
    int timeoutMs = 20000;
    int column = 0;   // for check
    int shareKind = 0; // for share: the chooser's kind
    int x = 0;        // for view-click: a point of the watched picture
    int y = 0;
    int width = 0;    // for cut-screen: the rectangle's size at (x, y)
    int height = 0;
};

// One line of input; false with *error set for a line that is no step.
bool ParseHostStep(const QByteArray& line, HostStep* step, QString* error);
