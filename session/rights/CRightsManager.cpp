/*
 * Decides which rights a participant has and tells subscribers the result for the local one. The
 * fixed default rows give each right its position, which is also its place among the signals. The
 * working entries start as a copy of those rows and can be updated or removed, so a signal still
 * exists after its entry has gone. Updating or removing a right emits nothing by itself; a caller
 * has to follow with NotifyRight or NotifyAll.
 */
#include "CRightsManager.h"

#include "CParticipant.h"
#include "CParticipantManager.h"
#include "LanguageTexts.h"

namespace {

CRightsManager* g_pRightsManager = nullptr;

// Searches the fixed rows and not the entries, so a position stays valid after a right is removed.
// Keys must match exactly; -1 means unknown.
int SignalIndex(std::string_view key)
{
    const auto& rows = CRightsManager::DefaultRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].key == key)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

// The first row reads: speakers may upload, guests and audits may not, and the chairman may change
// only the guest flag. Row order ties each key to its signal. The label is held by address, so its
// text is read when needed.
const std::array<RightRow, CRightsManager::kRightCount>& CRightsManager::DefaultRows()
{
    // speaker, guest, audit allowed; then which of the three the chairman may change.
    static const std::array<RightRow, kRightCount> rows = {{
        {"AllowUpLoadDoc", &g_Rights_label_UploadDoc, true, false, false, false, true, false},
        {"AllowOpenAudio", &g_Rights_label_OpenAudio, true, true, false, false, false, true},
        {"AllowPublicChat", &g_Rights_label_PublishChat, true, true, true, true, true, true},
        {"AllowPriavteChat", &g_Rights_label_PrivateChat, true, true, false, true, true, true},
        {"AllowRecord", &g_Rights_label_MeetingRecord, false, false, false, true, true, false},
        {"AllowRotation", &g_Rights_label_VideoCycle, false, false, false, true, true, false},
        {"AllowOperateVote", &g_Rights_label_OperateVote, true, false, false, true, true, false},
        {"AllowViewVote", &g_Rights_label_ViewVote, true, false, false, true, true, false},
        {"AllowAnswer", &g_Rights_label_Answer, true, true, false, true, true, false},
        {"AllowOperateQuestion", &g_Rights_label_OperateQA, true, true, false, true, true, false},
        {"AllowWordCast", &g_Rights_label_WordCast, false, false, false, true, true, false},
        {"AllowBroadCast", &g_Rights_label_BroadCast, false, false, false, true, true, false},
        {"AllowOperatePrize", &g_Rights_label_Prize, false, false, false, true, true, false},
    }};
    return rows;
}

CRightsManager* CRightsManager::GetInstance()
{
    if (!g_pRightsManager)
        g_pRightsManager = new CRightsManager();
    return g_pRightsManager;
}

void CRightsManager::DestroyInstance()
{
    // Also ends the signals, so pointers from Signal must not be used afterwards. The next
    // GetInstance starts from the defaults, with removed rights back.
    delete g_pRightsManager;
    g_pRightsManager = nullptr;
}

CRightsManager::CRightsManager()
{
    for (auto& signal : m_signals)
        signal = std::make_unique<CSignal1<bool>>();
    BuildDefaultRights();
}

void CRightsManager::BuildDefaultRights()
{
    // Appends without clearing, so it may run only once per instance; a second run would list
    // every right twice.
    for (const RightRow& row : DefaultRows()) {
        RightEntry entry;
        entry.key = std::string(row.key);
        entry.value = AMFVariant::MakeObject();
        entry.value["bSpeakerAllow"] = row.speaker ? 1 : 0;
        entry.value["bGuestAllow"] = row.guest ? 1 : 0;
        entry.value["bAuditAllow"] = row.audit ? 1 : 0;
        entry.value["enableSpeaker"] = row.enableSpeaker ? 1 : 0;
        entry.value["enableGuest"] = row.enableGuest ? 1 : 0;
        entry.value["enableAudit"] = row.enableAudit ? 1 : 0;
        // This copies the text as it is now, so a later change of language needs RelabelAll.
        entry.label = *row.label;
        entry.value["label"] = entry.label.toStdString();
        m_entries.push_back(std::move(entry));
    }
}

// The pointer refers into the table and must not be kept across RemoveRight.
const RightEntry* CRightsManager::Find(std::string_view key) const
{
    for (const RightEntry& entry : m_entries) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

bool CRightsManager::IsRightKey(std::string_view key)
{
    // Stays true for a removed right, whereas IsAllowed then gives false.
    return SignalIndex(key) >= 0;
}

bool CRightsManager::IsAllowed(std::string_view key) const
{
    CParticipantManager* manager = CParticipantManager::GetInstance();
    // With no local participant the answer is false for every key.
    return IsAllowedFor(manager ? manager->GetLocalUser() : nullptr, key);
}

// A missing entry denies even the chairman, who otherwise passes without a look at the flags. For
// others the role picks the flag.
bool CRightsManager::IsAllowedFor(const CParticipant* participant, std::string_view key) const
{
    const RightEntry* entry = Find(key);
    if (!entry || !participant)
        return false;
    if (participant->IsChairman())
        return true;
    bool allowed = true;
    if (participant->GetUserType() == 0)
        allowed = entry->value["bGuestAllow"].AsBool();
    else if (participant->GetUserType() == 2)
        allowed = entry->value["bAuditAllow"].AsBool();
    // Holding control replaces the role's answer instead of adding to it. An audit gains
    // AllowOpenAudio this way, but a guest loses a right whose speaker flag is off.
    if (participant->GetControlStatus() == 1)
        allowed = entry->value["bSpeakerAllow"].AsBool();
    return allowed;
}

void CRightsManager::UpdateRight(std::string_view key, const AMFVariant& body)
{
    for (RightEntry& entry : m_entries) {
        if (entry.key != key)
            continue;
        // All three flags are overwritten: one that the body lacks becomes empty and does not keep
        // its old value. The type is tested first, so keys are looked up only in an object. The
        // enable flags and the label stay.
        for (const char* flag : {"bSpeakerAllow", "bGuestAllow", "bAuditAllow"})
            entry.value[flag] = body.Type() == VT_Object && body.HasKey(flag) ? body[flag] : AMFVariant();
        return;
    }
}

void CRightsManager::RemoveRight(std::string_view key)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->key == key) {
            m_entries.erase(it);
            // Leaves at once, because the erase has invalidated the iterator.
            return;
        }
    }
}

void CRightsManager::RemoveVoteRights()
{
    RemoveRight("AllowOperateVote");
    RemoveRight("AllowViewVote");
}

void CRightsManager::RemoveQuestionRights()
{
    RemoveRight("AllowAnswer");
    RemoveRight("AllowOperateQuestion");
}

void CRightsManager::RemoveByProductType(int productType)
{
    // Exactly one of the two is dropped: rotation for type 1, the prize right for any other value.
    RemoveRight(productType == 1 ? "AllowRotation" : "AllowOperatePrize");
}

QString CRightsManager::LabelForKey(std::string_view key)
{
    const int index = SignalIndex(key);
    return index < 0 ? QString() : *DefaultRows()[static_cast<size_t>(index)].label;
}

void CRightsManager::RelabelAll()
{
    // The label is stored twice, as a QString and as UTF-8 in the value, and both have to change
    // together.
    for (RightEntry& entry : m_entries) {
        entry.label = LabelForKey(entry.key);
        entry.value["label"] = entry.label.toStdString();
    }
}

CSignal1<bool>* CRightsManager::Signal(std::string_view key)
{
    const int index = SignalIndex(key);
    return index < 0 ? nullptr : m_signals[static_cast<size_t>(index)].get();
}

void CRightsManager::NotifyRight(std::string_view key)
{
    // Sends the freshly computed answer for the local participant. A removed right still has its
    // signal and sends false; an unknown key sends nothing.
    if (CSignal1<bool>* signal = Signal(key))
        signal->Emit(IsAllowed(key));
}

void CRightsManager::NotifyAll()
{
    // Copy the keys: a slot may not change the table, but keep the walk safe.
    std::vector<std::string> keys;
    // Only rights still in the table are announced, so after a removal NotifyRight must be called
    // with that key.
    for (const RightEntry& entry : m_entries)
        keys.push_back(entry.key);
    for (const std::string& key : keys)
        NotifyRight(key);
}
