#pragma once
// The user list of the meeting window (template 137). This first form holds
// the empty participant list and the list's signals; rows, menus and status
// columns come with the user list itself.

#include "AMFVariant.h"
#include "CDialogBase.h"
#include "CSignal.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMyListCtrl;
class CParticipant;
struct CListItemData;

class CUserListDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 137;
    enum : int { IDC_USERLIST = 1001, IDC_COUNT_LABEL = 1036 };

    explicit CUserListDlg(QWidget* parent = nullptr);
    ~CUserListDlg() override;

    CMyListCtrl* List() const;

    // Appends the participant's main row; with count, the participant count
    // and its label go up by one.
    void AddUserRow(const CParticipant* participant, bool count);
    // One row per extra camera (1 .. n-1) after the participant's main row.
    void AddCameraRows(const CParticipant* participant, const AMFVariant& cameras);
    // Refreshes the participant's row of that camera.
    void UpdateUser(uint32_t userId, int cameraIndex);
    // Removes the participant's main row and its camera rows; the count goes down.
    void RemoveUserRows(uint32_t userId);
    int GetRowCount() const;
    // The participant's meeting user id of a main row; 0 for a camera row or none.
    uint32_t GetRowParticipant(int row) const;
    void SetSpeakerCount(int count) { m_nSpeakerCount = count; }
    int GetSpeakerCount() const { return m_nSpeakerCount; }
    // The private-chat command follows this right.
    void SetPrivateChatAllowed(bool allowed) { m_bPrivateChatAllowed = allowed; }
    bool PrivateChatAllowed() const { return m_bPrivateChatAllowed; }
    int GetParticipantCount() const { return m_nParticipantCount; }
    QString CountLabel() const;

    // Watch or unwatch a camera (user id, camera index, watch).
    CSignal3<uint32_t, uint32_t, uint32_t> m_sigWatchVideo;
    CSignal1<int> m_sigPrivateChat;
    CSignal0 m_sigSpeakRequest;
    CSignal0 m_sigRevokeControl;
    CSignal1<int> m_sigHandOverChair;
    CSignal0 m_sigSettings;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;

private:
    int FindMainRow(uint32_t userId) const;
    void RefreshCountLabel();

    // The rows' records, owned here (the list only points at them).
    std::vector<std::unique_ptr<CListItemData>> m_records;
    int m_nParticipantCount = 0;
    int m_nSpeakerCount = 0;
    bool m_bPrivateChatAllowed = true;
};
