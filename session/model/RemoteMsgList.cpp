#include "RemoteMsgList.h"

#include <algorithm>

bool RemoteMsgSeqLess(const AMFVariant& left, const AMFVariant& right)
{
    return left["seq"].AsUInt() < right["seq"].AsUInt();
}

std::vector<AMFVariant> OrderRemoteMsgList(const AMFVariant& list)
{
    std::vector<AMFVariant> items;
    if (list.Type() != VT_Object)
        return items;
    if (list.IsArray()) {
        for (size_t index = 0; index < list.MapSize(); ++index)
            items.push_back(list[index]);
    }
    for (const auto& [key, item] : list)
        items.push_back(item);
    std::stable_sort(items.begin(), items.end(), RemoteMsgSeqLess);
    return items;
}
