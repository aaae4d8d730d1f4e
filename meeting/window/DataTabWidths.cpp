#include "DataTabWidths.h"

#include <algorithm>
#include <cstdint>

namespace {

// Every tab keeps its floor and the same share of what it asks beyond it;
// false when even the floors do not fit (they are kept: the strip scrolls).
bool Share(const std::vector<int>& asked, const std::vector<int>& floors, int room, std::vector<int>& widths)
{
    int64_t least = 0;
    int64_t beyond = 0;
    for (size_t index = 0; index < asked.size(); ++index) {
        least += floors[index];
        beyond += asked[index] - floors[index];
    }
    const int64_t spare = std::max<int64_t>(0, room - least);
    for (size_t index = 0; index < asked.size(); ++index) {
        const int64_t more = asked[index] - floors[index];
        widths[index] = floors[index] + static_cast<int>(beyond > 0 ? std::min(more, more * spare / beyond) : 0);
    }
    return least <= room;
}

} // namespace

std::vector<int> DataTabWidths::Fit(const std::vector<DataTabWish>& tabs, int room)
{
    std::vector<int> widths(tabs.size());
    // With room: the others as they ask, a document the room they leave (at
    // least 100 pixels, at most its whole name).
    int64_t others = 0;
    int64_t documents = 0;
    for (const DataTabWish& tab : tabs) {
        if (tab.document)
            documents += std::min(tab.wanted, kMinTabWidth);
        else
            others += tab.wanted;
    }
    if (others + documents <= room) {
        for (size_t index = 0; index < tabs.size(); ++index) {
            const DataTabWish& tab = tabs[index];
            const int64_t left = std::min<int64_t>(tab.wanted, room - others);
            widths[index] = tab.document ? static_cast<int>(std::max<int64_t>(std::min(tab.wanted, kMinTabWidth), left)) : tab.wanted;
        }
        return widths;
    }
    // Short of room: a document asks no more than 100 pixels, and every tab
    // narrows toward its whole caption.
    std::vector<int> asked(tabs.size());
    std::vector<int> floors(tabs.size());
    for (size_t index = 0; index < tabs.size(); ++index) {
        const DataTabWish& tab = tabs[index];
        asked[index] = tab.document ? std::min(tab.wanted, kMinTabWidth) : tab.wanted;
        floors[index] = std::min(asked[index], tab.least);
    }
    if (Share(asked, floors, room, widths))
        return widths;
    // The captions cannot all be whole: a document's name is cut further.
    for (size_t index = 0; index < tabs.size(); ++index) {
        if (tabs[index].document)
            asked[index] = floors[index] = std::min(floors[index], kLeastDocumentWidth);
    }
    Share(asked, floors, room, widths);
    return widths;
}
