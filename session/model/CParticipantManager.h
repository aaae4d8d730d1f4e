#pragma once
// The one table of the meeting's participants, keyed by meeting user id and
// walked in ascending id order, with the local participant marked; and the
// two lists the web service delivers (messenger contacts, users related to
// the meeting). The table owns its records: a record replaced or removed is
// deleted at once, so nobody may keep a record pointer beyond the current
// handler; look it up again by id instead.
//
// UI thread only, except GetLocalUserID, which the application object may
// read from the media client's thread while it builds a bus item.

#include "AMFVariant.h"
#include "CParticipant.h"
#include "ILocalUserSource.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CParticipantManager : public ILocalUserSource
{
public:
    // Created on first use; while it exists the application object asks it
    // for the local participant.
    static CParticipantManager* GetInstance();
    // Deletes the table and every record in it; the next GetInstance starts empty.
    static void DestroyInstance();

    CParticipantManager(const CParticipantManager&) = delete;
    CParticipantManager& operator=(const CParticipantManager&) = delete;

    // Stores the record under its meeting user id, deleting whatever was
    // stored there. With isLocal the record becomes the local participant and
    // the entry of id 0 (the local record before the server named it) goes.
    // Returns the stored record; null for a null record.
    CParticipant* AddUser(std::unique_ptr<CParticipant> user, bool isLocal);
    // Gives the local record the id the server assigned and files it under
    // that id (the presence confirmation). Null before a local record exists.
    CParticipant* SetLocalUserID(uint32_t id);
    // Deletes the record of that id; nothing when there is none.
    void RemoveUser(uint32_t id);
    // Takes the record of that id out of the table and hands it over.
    std::unique_ptr<CParticipant> TakeUser(uint32_t id);

    CParticipant* FindUser(uint32_t id) const;
    // The first record in id order with that account id (0: the first guest).
    CParticipant* FindUserByBuddyID(uint32_t buddyId) const;
    CParticipant* GetLocalUser() const { return m_pLocalUser; }
    uint32_t GetLocalUserID() const override { return m_nLocalUserID.load(); }
    std::string GetLocalNickNameUtf8() const override;
    bool IsLocalUserAudit() const override;
    int GetUserCount() const { return static_cast<int>(m_mapUsers.size()); }
    // Account ids of every record in id order, local participant and guests (0) included.
    std::vector<uint32_t> GetBuddyIDList() const;
    // Meeting user ids of every record but the local one, ascending.
    std::vector<uint32_t> GetRemoteUserIDs() const;
    // Every record in id order (borrowed; valid until the table changes).
    std::vector<CParticipant*> GetUsers() const;

    void SetIMUserList(const AMFVariant& list) { m_IMUserList = list; }
    int GetIMUserCount() const { return static_cast<int>(m_IMUserList.MapSize()); }
    AMFVariant GetIMUser(int index) const;
    void SetRelatedUsers(const AMFVariant& list) { m_RelatedUserList = list; }
    int GetRelatedUserCount() const { return static_cast<int>(m_RelatedUserList.MapSize()); }
    AMFVariant GetRelatedUser(int index) const;
    // True when a related user's "userid" is that account id. A "userid" that
    // is not a number matches nothing, so a guest (account 0) is never
    // taken for an invited user.
    bool IsRelatedUser(uint32_t buddyId) const;
    // A related user's "userid" as an account id, by the rule IsRelatedUser
    // uses; false for a value that is not a number.
    static bool ReadRelatedUserId(const AMFVariant& entry, uint64_t& id);

private:
    CParticipantManager();
    ~CParticipantManager();
    // Forgets the local participant when `user` is it (before it is deleted).
    void Forget(const CParticipant* user);

    std::map<uint32_t, std::unique_ptr<CParticipant>> m_mapUsers;
    CParticipant* m_pLocalUser = nullptr;
    std::atomic<uint32_t> m_nLocalUserID{0};
    AMFVariant m_IMUserList = AMFVariant::MakeArray();
    AMFVariant m_RelatedUserList = AMFVariant::MakeArray();
};
