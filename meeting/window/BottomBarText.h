#pragma once
// The bottom bar's texts as plain rules: its layout text, the clock texts,
// the live-state label and the upload-progress line. CBottomDlg measures and
// shows them.

#include <QString>

#include <string>
#include <vector>

struct BottomBarWidths
{
    int chat = 0;  // text-chat button: label width + 17
    int start = 0; // first clock text
    int end = 0;   // second clock text
    int name = 0;  // meeting name, at most kMaxNameWidth
    int live = 100; // live state; the name's column joins it
};

struct BottomClockTexts
{
    QString first;
    QString second;
    bool showSecond = false;
};

class BottomBarText
{
public:
    static constexpr int kMaxNameWidth = 300;

    // The layout rows: header, columns, then the three rows of cells. Audio
    // adds the microphone, speaker and volume controls; the text-chat button
    // is there only when text chat is used and the local user is no audit.
    static std::vector<std::string> LayoutRows(bool useAudio, bool showTextChat, const BottomBarWidths& widths);

    // A meeting whose end lies further off than this (a standing room, or one
    // without an end time, whose count starts at 2147483647 seconds) shows no
    // remaining time: half a million hours tells the user nothing.
    static constexpr int kFarOffEnd = 31 * 24 * 3600;

    // second not 0: held time and remaining time (the held time alone when
    // the end is far off); 0: the time until the start.
    static BottomClockTexts ClockTexts(int first, int second);

    // 0 not started, 1 live, any other value paused.
    static QString LiveStateText(int state);

    // "<label><percent>%" below 100 %, the conversion notice from 100 % on;
    // the percentage is truncated. An empty size reads as nothing done.
    static QString UploadProgressText(long long done, long long size);

    // The UI-text table's entry that `text` is (the g_ string itself, not an
    // equal copy), or null: a status line given as an entry is read again
    // from the table when the language changes.
    static const QString* TableEntry(const QString& text);
};
