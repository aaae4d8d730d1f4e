#pragma once
// The program-wide table of the thirteen meeting rights: what the holder of
// the control right, an attendee and an audit participant may do, which of
// those the chairman may change, and each right's label. Asked with
// IsAllowed for the local participant; every change arrives as a bus item
// named after the right, so all clients, late joiners too, hold one table.

#include "AMFVariant.h"
#include "CSignal.h"

#include <QString>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CParticipant;

struct RightEntry
{
    std::string key;
    // "bSpeakerAllow", "bGuestAllow", "bAuditAllow", "enableSpeaker",
    // "enableGuest", "enableAudit" (integers at build; the b flags later hold
    // whatever the bus delivered, read as booleans) and "label".
    AMFVariant value;
    // The display text, kept beside the map in UTF-16.
    QString label;
};

// One row of the default table.
struct RightRow
{
    std::string_view key;
    const QString* label; // the right's UI text
    bool speaker;
    bool guest;
    bool audit;
    bool enableSpeaker;
    bool enableGuest;
    bool enableAudit;
};

class CRightsManager
{
public:
    static constexpr size_t kRightCount = 13;
    static const std::array<RightRow, kRightCount>& DefaultRows();

    static CRightsManager* GetInstance();
    static void DestroyInstance();
    CRightsManager(const CRightsManager&) = delete;
    CRightsManager& operator=(const CRightsManager&) = delete;

    // Whether the local participant has the right now. False for a key not
    // in the table (the chairman too) and while there is no local participant.
    bool IsAllowed(std::string_view key) const;
    // The same steps for any participant (who sent a relayed call, for
    // example); false for a null participant.
    bool IsAllowedFor(const CParticipant* participant, std::string_view key) const;
    void UpdateRight(std::string_view key, const AMFVariant& body);
    void RemoveRight(std::string_view key);
    void RemoveOpenAudio() { RemoveRight("AllowOpenAudio"); }
    void RemoveRecord() { RemoveRight("AllowRecord"); }
    void RemoveRotation() { RemoveRight("AllowRotation"); }
    void RemoveVoteRights();
    void RemoveQuestionRights();
    // Product type 1 loses the rotation, any other the prize draw.
    void RemoveByProductType(int productType);
    void RelabelAll();
    static QString LabelForKey(std::string_view key);
    void NotifyRight(std::string_view key);
    void NotifyAll();

    const std::vector<RightEntry>& Entries() const { return m_entries; }
    const RightEntry* Find(std::string_view key) const;
    // The signal of a right in the fixed table order; null for another key.
    CSignal1<bool>* Signal(std::string_view key);

    // Whether a bus item of this name is one of the thirteen rights.
    static bool IsRightKey(std::string_view key);

private:
    CRightsManager();
    void BuildDefaultRights();

    std::vector<RightEntry> m_entries;
    std::array<std::unique_ptr<CSignal1<bool>>, kRightCount> m_signals;
};
