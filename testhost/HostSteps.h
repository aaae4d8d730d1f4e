#pragma once
// The steps the test host takes from standard input, one JSON object a line:
//   {"step": "press", "panel": "top", "id": 1070}        click a button
//   {"step": "fill", "panel": "dialog", "id": 1001, "text": "..."}  set an edit's text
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
// Panels: "main", "top", "bottom", "userlist", "data", "doclist",
// "exchange", "video", and "dialog" (the modal dialog on top).

#include <QJsonObject>
#include <QString>

struct HostStep
{
    enum class Kind { Press, Fill, Menu, SysMenu, EndDialog, AnswerBoxes, Wait, State, Exit, Leave, SelectUser, Check, Ask,
        VoteRow, VoteOption };

    Kind kind = Kind::State;
    QString panel;
    int id = 0;       // control id, command or dialog result
    QString text;
    QString key;      // for wait: a key of the state report
    QJsonValue value; // for wait: the value it must reach
    int timeoutMs = 20000;
    int column = 0;   // for check
};

// One line of input; false with *error set for a line that is no step.
bool ParseHostStep(const QByteArray& line, HostStep* step, QString* error);
