/*
 * Turns a row of a meeting-grid reply into a plain struct, matches it against a search text,
 * shares out the list's column widths and builds the request's query from the login result. The
 * functions share no changing state: each works from its arguments and the constant key table.
 */
#include "MeetingGrid.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace {

const AMFVariant& Indexed(const AMFVariant& value, size_t n)
{
    return value["__index__value__" + std::to_string(n)];
}

struct QueryKey
{
    const char* queryKey;
    const char* loginKey;
};

constexpr std::array kQueryKeys = {
    QueryKey{"UserDepartmentID", "deptid"},
    QueryKey{"ManageRoleID", "manageroleid"},
    QueryKey{"ParentDeptID", "parentdept"},
    QueryKey{"CompanyID", "companyid"},
    QueryKey{"RealName", "realname"},
    QueryKey{"UserID", "userid"},
};

} // namespace

MeetingGridRow MeetingGrid::ReadRow(const AMFVariant& row)
{
    MeetingGridRow result;
    result.meetingId = Indexed(row, 0).AsUInt();
    result.meetingNumber = Indexed(row, 1).AsUInt();
    result.name = QString::fromStdString(Indexed(row, 3).AsString());
    result.userCount = Indexed(row, 15).AsUInt() + Indexed(row, 16).AsUInt();
    return result;
}

bool MeetingGrid::Matches(const MeetingGridRow& row, const QString& text)
{
    return row.name.contains(text, Qt::CaseSensitive) || QString::number(row.meetingNumber).contains(text);
}

AMFVariant MakeMeetingGridQuery(const AMFVariant& loginUser)
{
    AMFVariant query = AMFVariant::MakeObject();
    for (const QueryKey& key : kQueryKeys)
        query[key.queryKey] = loginUser[key.loginKey];
    return query;
}

// With 200, 90 and 100 needed, the name wants 70 more: the number column gives 40, the count
// column 30, which makes 200, 90, 100, 75.
std::array<int, 4> MeetingGrid::ColumnWidths(int nameNeeded, int numberNeeded, int countNeeded)
{
    std::array<int, 4> widths{130, 130, 130, 75};
    int wanted = std::max(0, nameNeeded - widths[0]);
    widths[0] += wanted;
    for (const auto& [column, needed] : {std::pair{1, numberNeeded}, std::pair{2, countNeeded}}) {
        // Clamped at 0: a negative spare would widen this column and raise what is still wanted.
        const int spare = std::max(0, widths[size_t(column)] - needed);
        const int given = std::min(spare, wanted);
        widths[size_t(column)] -= given;
        wanted -= given;
    }
    return widths;
}
