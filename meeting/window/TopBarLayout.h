#pragma once
// The top bar's layout text as a plain rule of the meeting's features, the
// bar's state and its buttons' text widths. CTopDlg measures and applies it.

#include <string>
#include <vector>

struct TopBarWidths
{
    int tools = 0;
    int layout = 0;
    int chairman = 0;
    int settings = 0;
    int speak = 0;
    int control = 0;
    int language = 0;
    int music = 0;
    int live = 0;
    int record = 0;
};

struct TopBarFeatures
{
    bool useVideo = true;
    bool useAudio = true;
    bool useDocList = true;
    bool useBkMusic = false;
    int productType = 0;
};

class TopBarLayout
{
public:
    // The three rows: header, column widths, cells. The music button is a
    // chairman's button; live and record follow a stretching column in
    // product type 1 only.
    static std::vector<std::string> Rows(const TopBarFeatures& features, bool chairman, const TopBarWidths& widths);
};
