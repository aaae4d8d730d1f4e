#pragma once
// The left column re-split in place when the chat area is toggled while it
// sits under the document list: equal parts around one or two bars.

#include <QRect>

#include <optional>

struct ChatColumnRects
{
    QRect userList;
    std::optional<QRect> userDocBar;   // moved only when the document list takes part
    std::optional<QRect> docList;
    std::optional<QRect> docPanelBar;  // shown with the chat area
    std::optional<QRect> chatArea;
};

class ChatColumnSplit
{
public:
    // x, y, w: the user list's left, top and width; column: the height of the
    // bar beside the column; bar: the bars' thickness. Divisions truncate.
    static ChatColumnRects Compute(int x, int y, int w, int column, int bar, bool chatShown, bool useDocList);
};
