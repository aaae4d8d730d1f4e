/*
 * Narrows the server list to one entry for a valid index, and otherwise returns it unchanged.
 */
#include "ServerChoice.h"

AMFVariant ChooseServers(const AMFVariant& serverList, int serverIndex)
{
    const size_t count = serverList.IsArray() ? serverList.MapSize() : 0;
    // The sign is tested before the cast, which would turn -1 into a huge count.
    if (serverIndex <= 0 || count == 0 || static_cast<size_t>(serverIndex) > count)
        return serverList;
    AMFVariant chosen = AMFVariant::MakeArray();
    chosen.PushToArray(serverList[static_cast<size_t>(serverIndex - 1)]);
    return chosen;
}
