#include "UserRowOrder.h"

#include "CListItemData.h"

#include <array>
#include <functional>

namespace {

// -1 when only a has the mark, 1 when only b, else 0 (undecided).
int First(bool a, bool b)
{
    return a == b ? 0 : (a ? -1 : 1);
}

// The chairman, then attendees, then the other roles in rising value.
int RoleRank(int role)
{
    return role == 1 ? -2 : (role == 0 ? -1 : role);
}

int Sign(long long value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

int CompareUserRows(const CListItemData* a, const CListItemData* b, bool multiStream)
{
    if (a == b)
        return 0;
    if (!a || !b)
        return a ? -1 : 1;
    if (const int chair = First(a->userType == 1, b->userType == 1))
        return chair;
    // Holders of a right, then those asking for one: control, operate, floor.
    for (const int status : {1, 2}) {
        const std::array keys = {
            First(a->controlStatus == status, b->controlStatus == status),
            First(a->operateStatus == status, b->operateStatus == status),
            First(a->audioStatus == status, b->audioStatus == status),
        };
        for (const int key : keys) {
            if (key)
                return key;
        }
    }
    if (const int role = Sign(static_cast<long long>(RoleRank(a->userType)) - RoleRank(b->userType)))
        return role;
    if (!multiStream) {
        if (const int name = Sign(a->name.compare(b->name, Qt::CaseInsensitive)))
            return name;
    }
    if (const int id = Sign(static_cast<long long>(a->userId) - b->userId))
        return id;
    if (const int camera = Sign(static_cast<long long>(a->cameraIndex) - b->cameraIndex))
        return camera;
    // Two distinct records of one row key (never made by the list): by address.
    return std::less<const CListItemData*>()(a, b) ? -1 : 1;
}
