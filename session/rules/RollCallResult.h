#pragma once
// The rows of a roll call's result (timer 5), from the user list's rows in
// display order.

#include <QString>

#include <vector>

struct RollCallParticipant
{
    bool cameraRow = false; // a participant's extra camera: skipped
    QString nickname;
    int userType = 0;
    bool local = false;
    bool answered = false;
    bool related = false;
};

struct RollCallRow
{
    QString nickname;
    bool answered = false;
    bool related = false;

    bool operator==(const RollCallRow&) const = default;
};

class RollCallResult
{
public:
    // Product type 1 lists only participants of user type 2; the local
    // participant always counts as answered.
    static std::vector<RollCallRow> Rows(const std::vector<RollCallParticipant>& participants, int productType);
};
