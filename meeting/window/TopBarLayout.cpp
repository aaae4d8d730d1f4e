#include "TopBarLayout.h"

#include <string>

namespace {
void Append(std::string& widths, std::string& cells, int width, const char* name)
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
        Append(columns, cells, widths.layout, "LayoutBtn");
    Append(columns, cells, widths.chairman, "ChairFuncBtn");
    if (features.useVideo || features.useAudio)
        Append(columns, cells, widths.settings, "ConfigBtn");
    if (features.useAudio)
        Append(columns, cells, widths.speak, "SpeakBtn");
    Append(columns, cells, widths.control, "ControlBtn");
    Append(columns, cells, widths.language, "LanguageBtn");
    if (features.useBkMusic && chairman)
        Append(columns, cells, widths.music, "MusicBtn");
    columns += ",X";
    cells += ',';
    if (features.productType == 1) {
        Append(columns, cells, widths.live, "LiveBtn");
        Append(columns, cells, widths.record, "RecordBtn");
        columns += ",25";
    }
    return {"EvaLayout, 2,2, 8, 8", columns, cells};
}
