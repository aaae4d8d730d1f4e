#pragma once
// A question-and-answer door for the journeys that drive the program from
// outside: where a control is on the screen and what a panel shows. It only
// reads; it opens only when TESSALY_DEBUG_QUERY names a socket path, and the
// socket is the user's own (no other account may connect).
//
// One request a line, one JSON answer a line:
//   windows                  the visible top-level windows: title, class, rect, kept above others
//   focus                    the active window's title, the class of the widget with the
//                            keyboard's focus and of the panel holding it (empty: none)
//   rect <Class> <id>        a control of the first visible <Class> (id 0: the panel),
//                            and the title of its window
//   menu <text>              an item of an open popup menu, by its text
//   button <text>            a visible push button by its text, the modal window's first
//   tab <text>               a tab of a visible tab bar, by its text
//   texts <Class> <id>       the texts a control or panel shows, its visible parts
//   roster                   the participant list's rows
//   videos                   the video tiles: user, camera, local, picture rect
//   documents                the document list's rows: name, file, page, pages, current, rect
//   enabled <Class> <id>     whether a control takes clicks
//   cell <Class> <id> <row> <column>   a cell of a list control
//   check <Class> [part]     controls cut by their window, texts cut by their control
//                            ("part": the window shows the upper part of its form)
//   where <Class> <text>     the first visible part of a panel showing a text that holds <text>:
//                            its rect, its texts and its window's title
//   dom <Class> <selector>   the rendered texts of the elements a CSS selector picks in the
//                            page the panel's browser view shows, their screen rects and
//                            whether each takes clicks, and the page's address
// An answer is {"ok":true,...} or {"ok":false,"error":"..."}.

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class DebugQuery : public QObject
{
    Q_OBJECT
public:
    // Opens the door when the environment asks for it; null otherwise.
    static DebugQuery* StartFromEnvironment(QObject* parent);
    // The answer to one request line.
    static QByteArray Answer(const QString& request);

private:
    explicit DebugQuery(QObject* parent);
    bool Listen(const QString& path);
    void OnConnection();
    void OnReadable(QLocalSocket* socket);

    QLocalServer* m_pServer = nullptr;
};
