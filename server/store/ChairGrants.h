#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

class ServerDatabase;

// What lets a participant take the chair himself. The web service's
// RequestChairman answered 1 grants the next self-claim in that meeting from
// an RTMP connection linked to the same web session, once; a meeting whose
// chair password is empty (or that the catalog does not hold) lets a
// self-claim take an empty chair. Shared by the web service and the media
// application of one meetingd.
class ChairGrants {
public:
    // Without a database every meeting counts as one without chair password.
    explicit ChairGrants(ServerDatabase* database = nullptr) : m_database(database) {}

    void Grant(const std::string& meetingId, const std::string& session);
    bool Has(const std::string& meetingId, const std::string& session) const;
    // Uses the grant up; false when there was none.
    bool Take(const std::string& meetingId, const std::string& session);
    // Checked once per meeting: the check costs a password hash.
    bool HasChairPassword(const std::string& meetingId);

    // Grants are few and short-lived; a flood of them is cut off here.
    static constexpr size_t kMaxGrants = 10000;

private:
    bool LookUpChairPassword(const std::string& meetingId) const;

    ServerDatabase* m_database;
    mutable std::mutex m_mutex;
    std::set<std::pair<std::string, std::string>> m_grants;
    std::map<std::string, bool> m_hasPassword;
};
