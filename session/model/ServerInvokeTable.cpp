/*
 * Maps an invoke name to its table index by a linear search.
 */
#include "ServerInvokeTable.h"

int FindServerInvoke(std::string_view name)
{
    for (size_t index = 0; index < kServerInvokeNames.size(); ++index) {
        if (kServerInvokeNames[index] == name)
            return static_cast<int>(index);
    }
    return -1;
}
