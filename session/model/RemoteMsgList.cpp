#include "RemoteMsgList.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

uint32_t SeqOf(const AMFVariant& item)
{
    return item["seq"].AsUInt();
}

} // namespace

bool RemoteMsgSeqLess(const AMFVariant& left, const AMFVariant& right)
{
    return SeqOf(left) < SeqOf(right);
}

// Each item's "seq" is read once: a replay of a few thousand items would
// otherwise look the key up twice per comparison of the sort.
std::vector<AMFVariant> OrderRemoteMsgList(AMFVariant&& list)
{
    std::vector<AMFVariant> items;
    if (list.Type() != VT_Object)
        return items;
    std::vector<AMFVariant*> sources;
    if (list.IsArray()) {
        for (size_t index = 0; index < list.MapSize(); ++index)
            sources.push_back(&list[index]);
    }
    for (auto& [key, item] : list)
        sources.push_back(&item);
    std::vector<std::pair<uint32_t, uint32_t>> order; // seq, place in the list
    order.reserve(sources.size());
    for (size_t place = 0; place < sources.size(); ++place)
        order.emplace_back(SeqOf(*sources[place]), static_cast<uint32_t>(place));
    // By seq, then by place: what a stable sort by seq gives.
    std::sort(order.begin(), order.end());
    items.reserve(order.size());
    for (const auto& [seq, place] : order)
        items.push_back(std::move(*sources[place]));
    return items;
}
