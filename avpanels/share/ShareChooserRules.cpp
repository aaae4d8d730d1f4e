/*
 * Builds the chooser's rows and turns the state of its controls into a share to start or a message
 * to show. The selected row is used as an index, so ChooseShare needs the rows in the order the
 * list shows them.
 */
#include "ShareChooserRules.h"

ShareChooserResult ChooseShare(bool programChosen, const std::vector<ShareChooserRow>& rows, int selected,
                               int qualityKind)
{
    ShareChooserResult result;
    if (!programChosen) {
        result.accepted = true;
        result.kind = kShareRegion;
        return result;
    }
    // The sign is tested first because the cast would turn -1 into a huge index.
    if (selected < 0 || size_t(selected) >= rows.size()) {
        result.message = kChooserNoSelection;
        return result;
    }
    result.accepted = true;
    // Any quality other than low counts as high.
    result.kind = qualityKind == kShareProgramLow ? kShareProgramLow : kShareProgramHigh;
    result.window = rows[size_t(selected)].window;
    result.name = rows[size_t(selected)].name;
    return result;
}

std::vector<ShareChooserRow> ShareChooserRowsOf(const std::string& desktopName, const AMFVariant& windows)
{
    std::vector<ShareChooserRow> rows{{desktopName, 0}};
    for (size_t i = 0; i < windows.MapSize(); ++i) {
        const AMFVariant& entry = windows[i];
        const uint32_t window = entry["hWnd"].AsUInt();
        if (window != 0)
            rows.push_back({entry["Name"].AsString(), window});
    }
    return rows;
}
