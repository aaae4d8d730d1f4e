#pragma once
// One line of a question item (CQAWnd): an optional 16 x 16 picture at its
// left and a text that wraps to the entry's width.

#include <QImage>
#include <QRect>
#include <QString>

#include <utility>
#include <vector>

struct QAWndItem
{
    // Bits of the update mask (CQAWnd::UpdateItem).
    static constexpr int kUpdateText = 1;
    static constexpr int kUpdateBold = 2;
    static constexpr int kUpdatePicture = 4;
    static constexpr int kUpdateIndent = 8;

    const QImage* picture = nullptr; // not owned
    int bold = 0;
    QString text;
    int index = 0;
    int leftIndent = 10;
    int textGap = 10;
    int pictureOffset = 2;
    int spare1 = 2;
    int spare2 = 16;
    int updateMask = 0;
};

// A line as the entry keeps it, with its last layout.
struct QAWndLine
{
    QAWndItem item;
    int height = 0;
    QRect textRect;
    QRect pictureRect;
    bool wrapped = false;
    std::vector<std::pair<int, int>> segments; // start, length in characters
};

// The wrap of a text for an available width: where each visual line starts,
// as the entry draws it. `width(start, length)` measures characters.
struct QAWrap
{
    int lines = 0;
    std::vector<std::pair<int, int>> segments;

    template <class Measure>
    static QAWrap Compute(int length, int available, Measure width);
};

template <class Measure>
QAWrap QAWrap::Compute(int length, int available, Measure width)
{
    QAWrap wrap;
    if (length == 0)
        return wrap;
    wrap.lines = 1;
    int start = 0;
    int last = 0;
    for (int j = 1; j <= length; ++j) {
        last = width(start, j - start);
        if (last + 12 >= available) {
            // The character that overflowed stays on the line it overflowed.
            wrap.segments.emplace_back(start, j - start);
            ++wrap.lines;
            start = j;
        }
    }
    if (wrap.lines > 1 && last + 12 < available)
        wrap.segments.emplace_back(start, length - start);
    return wrap;
}
