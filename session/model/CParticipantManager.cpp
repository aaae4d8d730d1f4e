/*
 * Keeps the single participant table and the two web-service lists. Records enter through AddUser
 * and leave through TakeUser, by replacement or with the whole table. The local participant is
 * marked twice, by pointer and by atomic id, and Forget resets both whenever that record leaves
 * its slot. SetLocalUserID combines TakeUser and AddUser to file the local record under a new id.
 */
#include "CParticipantManager.h"

#include "CMeetingApp.h"

#include <cctype>
#include <string_view>

namespace {
CParticipantManager* g_pParticipantManager = nullptr;

// A "userid" as decimal text (blanks around allowed) or a number; anything
// else is no account id at all.
bool ReadAccountId(const AMFVariant& value, uint64_t& id)
{
    if (value.IsNumber()) {
        // Tested before the conversion, since a negative number has no meaning as an unsigned id.
        if (value.AsDouble() < 0)
            return false;
        id = value.AsUInt64();
        return true;
    }
    if (value.Type() != VT_String)
        return false;
    std::string_view text(value.AsCString());
    // The cast is needed because isspace is undefined for negative char values, which bytes above
    // 127 can be.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    // Nineteen digits reach at most 9999999999999999999, which still fits into 64 bits, so the
    // loop below cannot overflow. Leading zeros count towards the limit.
    if (text.empty() || text.size() > 19)
        return false;
    uint64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        // "42" goes from 0 to 4 to 42.
        number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    // Written only after the whole text has passed, so a refused value leaves the caller's id
    // unchanged.
    id = number;
    return true;
}
} // namespace

CParticipantManager::CParticipantManager() = default;
CParticipantManager::~CParticipantManager() = default;

CParticipantManager* CParticipantManager::GetInstance()
{
    if (!g_pParticipantManager) {
        g_pParticipantManager = new CParticipantManager;
        theApp.SetLocalUserSource(g_pParticipantManager);
    }
    return g_pParticipantManager;
}

void CParticipantManager::DestroyInstance()
{
    if (!g_pParticipantManager)
        return;
    // Another source may have been registered since; only this table's own registration is
    // withdrawn, and that before the object is deleted.
    if (theApp.GetLocalUserSource() == g_pParticipantManager)
        theApp.SetLocalUserSource(nullptr);
    delete g_pParticipantManager;
    g_pParticipantManager = nullptr;
}

void CParticipantManager::Forget(const CParticipant* user)
{
    // Compares addresses, so it must run before the record is deleted. For null or a remote record
    // it does nothing.
    if (user && user == m_pLocalUser) {
        m_pLocalUser = nullptr;
        m_nLocalUserID = 0;
    }
}

CParticipant* CParticipantManager::AddUser(std::unique_ptr<CParticipant> user, bool isLocal)
{
    if (!user)
        return nullptr;
    const uint32_t id = user->GetMeetBuddyID();
    // The raw pointer stays valid after the move below, because moving a unique_ptr does not move
    // the object it owns.
    CParticipant* stored = user.get();
    if (isLocal) {
        // The placeholder goes first, so that after the local record is filed under, say, 10, no
        // second local entry remains under 0.
        const auto zero = m_mapUsers.find(0);
        if (zero != m_mapUsers.end()) {
            Forget(zero->second.get());
            m_mapUsers.erase(zero);
        }
    }
    std::unique_ptr<CParticipant>& slot = m_mapUsers[id];
    // Must come before the assignment, which deletes the old record; otherwise the local pointer
    // could be left dangling. A new slot holds null and passes through unharmed.
    Forget(slot.get());
    slot = std::move(user);
    if (isLocal) {
        stored->SetLocal();
        m_pLocalUser = stored;
        m_nLocalUserID = id;
    }
    return stored;
}

CParticipant* CParticipantManager::SetLocalUserID(uint32_t id)
{
    if (!m_pLocalUser)
        return nullptr;
    // Taking the record out clears the local marks, so GetLocalUserID reads 0 until AddUser sets
    // them again. The object itself is kept, and pointers to it stay valid.
    std::unique_ptr<CParticipant> local = TakeUser(m_pLocalUser->GetMeetBuddyID());
    if (!local)
        return nullptr;
    local->SetMeetBuddyID(id);
    return AddUser(std::move(local), true);
}

void CParticipantManager::RemoveUser(uint32_t id)
{
    // The returned owner is discarded, which deletes the record at the end of this statement.
    TakeUser(id);
}

std::unique_ptr<CParticipant> CParticipantManager::TakeUser(uint32_t id)
{
    const auto found = m_mapUsers.find(id);
    if (found == m_mapUsers.end())
        return nullptr;
    std::unique_ptr<CParticipant> user = std::move(found->second);
    m_mapUsers.erase(found);
    // The record is already out of the map but still alive here, so the caller receives it with
    // the table's local marks cleared.
    Forget(user.get());
    return user;
}

CParticipant* CParticipantManager::FindUser(uint32_t id) const
{
    const auto found = m_mapUsers.find(id);
    return found == m_mapUsers.end() ? nullptr : found->second.get();
}

CParticipant* CParticipantManager::FindUserByBuddyID(uint32_t buddyId) const
{
    for (const auto& [id, user] : m_mapUsers) {
        if (user->GetBuddyID() == buddyId)
            return user.get();
    }
    return nullptr;
}

std::string CParticipantManager::GetLocalNickNameUtf8() const
{
    return m_pLocalUser ? m_pLocalUser->GetNickName().toStdString() : std::string();
}

bool CParticipantManager::IsLocalUserAudit() const
{
    return m_pLocalUser && m_pLocalUser->GetUserType() == CParticipant::kAudit;
}

std::vector<uint32_t> CParticipantManager::GetBuddyIDList() const
{
    std::vector<uint32_t> ids;
    for (const auto& [id, user] : m_mapUsers)
        ids.push_back(user->GetBuddyID());
    return ids;
}

std::vector<uint32_t> CParticipantManager::GetRemoteUserIDs() const
{
    std::vector<uint32_t> ids;
    for (const auto& [id, user] : m_mapUsers) {
        // Compares the record rather than the id, so before a local participant exists every id is
        // returned.
        if (user.get() != m_pLocalUser)
            ids.push_back(id);
    }
    return ids;
}

std::vector<CParticipant*> CParticipantManager::GetUsers() const
{
    std::vector<CParticipant*> users;
    for (const auto& [id, user] : m_mapUsers)
        users.push_back(user.get());
    return users;
}

AMFVariant CParticipantManager::GetIMUser(int index) const
{
    return index < 0 ? AMFVariant() : m_IMUserList[static_cast<size_t>(index)];
}

AMFVariant CParticipantManager::GetRelatedUser(int index) const
{
    return index < 0 ? AMFVariant() : m_RelatedUserList[static_cast<size_t>(index)];
}

bool CParticipantManager::ReadRelatedUserId(const AMFVariant& entry, uint64_t& id)
{
    return ReadAccountId(entry["userid"], id);
}

bool CParticipantManager::IsRelatedUser(uint32_t buddyId) const
{
    const size_t count = m_RelatedUserList.MapSize();
    for (size_t index = 0; index < count; ++index) {
        uint64_t id = 0;
        // Compared in 64 bits, so a "userid" above the 32-bit range matches no account instead of
        // being cut down to one.
        if (ReadAccountId(m_RelatedUserList[index]["userid"], id) && id == buddyId)
            return true;
    }
    return false;
}
