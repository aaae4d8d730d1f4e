/*
 * Builds the top bar's layout as text, leaving out the buttons whose feature is off.
 */
#include "TopBarLayout.h"

#include <string>

namespace {
// Extends both strings together, so that a width and its button stay at the same position: with
// tools 40 and layout 50 they read "zzz,40,50" and "25,ToolsBtn,LayoutBtn".
void AppendColumn(std::string& widths, std::string& cells, int width, const char* name)
{
    widths += ',' + std::to_string(width);
    cells += ',';
    cells += name;
}
} // namespace

std::vector<std::string> TopBarLayout::Rows(const TopBarFeatures& features, bool chairman, const TopBarWidths& widths)
{
    std::string columns = "zzz," + std::to_string(widths.tools);
    std::string cells = "25,ToolsBtn";
    if (features.useVideo && features.useDocList)
        AppendColumn(columns, cells, widths.layout, "LayoutBtn");
    AppendColumn(columns, cells, widths.chairman, "ChairFuncBtn");
    if (features.useVideo || features.useAudio)
        AppendColumn(columns, cells, widths.settings, "ConfigBtn");
    if (features.useAudio)
        AppendColumn(columns, cells, widths.speak, "SpeakBtn");
    AppendColumn(columns, cells, widths.control, "ControlBtn");
    AppendColumn(columns, cells, widths.language, "LanguageBtn");
    if (features.useBkMusic && chairman)
        AppendColumn(columns, cells, widths.music, "MusicBtn");
    // The stretching column gets an empty cell; without that comma, LiveBtn and RecordBtn would
    // each move one column to the left.
    columns += ",X";
    cells += ',';
    if (features.productType == 1) {
        AppendColumn(columns, cells, widths.live, "LiveBtn");
        AppendColumn(columns, cells, widths.record, "RecordBtn");
        columns += ",25";
    }
    return {"EvaLayout, 2,2, 8, 8", columns, cells};
}
