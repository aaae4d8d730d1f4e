#pragma once
// The participant list of the meeting window (template 137): the count, the
// search, one row per participant (and per further camera), the click that
// asks to watch a camera and the context menu of the chairman's commands.
// The rules live in session/userlist; this panel shows them.

#include "AMFVariant.h"
#include "CDialogBase.h"
#include "CEva.h"
#include "CEvaLayout.h"
#include "CSignal.h"
#include "UserRowModel.h"

#include <QString>

#include <cstdint>
#include <memory>

class CEditEx;
class IMeetingCore;
class ServerDoor;
class CMyListCtrl;
class CParticipant;
class CToolTipCtrlEx;
class QMenu;
struct CListItemData;

class CUserListDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 137;
    static constexpr int IDR_USERLIST_MENU = 159;
    enum : int { IDC_USERLIST = 1001, IDC_SEARCH = 1035, IDC_COUNT_LABEL = 1036, IDC_CLEAR = 1208 };

    // The core gives the meeting's feature switches and the local user; it
    // outlives the panel.
    // A menu command's message goes through the window's door.
    CUserListDlg(const IMeetingCore& core, ServerDoor& door, QWidget* parent = nullptr);
    ~CUserListDlg() override;

    CMyListCtrl* List() const;

    // --- row operations (the window's roster and bus handlers) ---
    // Adds the participant's main row where the order puts it; with count,
    // the participant count and its label go up by one.
    void AddUserRow(const CParticipant* participant, bool count);
    // One row per further camera (1 .. n-1) right after the participant's
    // main row; nothing without a main row.
    void AddCameraRows(const CParticipant* participant, const AMFVariant& cameras);
    // Refreshes the participant's row of that camera (and with several
    // cameras its camera rows) and moves its rows where the order now puts
    // them. Nothing for someone not in the table.
    void UpdateUser(uint32_t userId, int cameraIndex);
    // Removes the participant's main row and its camera rows (records freed);
    // the count goes down also when no row was listed.
    void RemoveUserRows(uint32_t userId);
    int GetRowCount() const;
    CListItemData* GetRowItemData(int row) const;
    // The meeting user id of a main row whose participant is in the table;
    // 0 for a camera row, a row without record or a participant gone (the
    // table is keyed by id, so callers keep ids rather than records).
    uint32_t GetRowParticipant(int row) const;
    void SetPrivateChatAllowed(bool allowed) { m_bPrivateChatAllowed = allowed; }
    void SetSpeakerCount(int count) { m_nSpeakerCount = count; }
    // The feature switches take these context-menu items away.
    void RemoveSpeakItem();
    void RemovePrivateChatItem();
    void RemoveSettingsItem();
    void ApplyLanguage() override;

    int GetParticipantCount() const { return m_nParticipantCount; }
    QString CountLabel() const;
    // The layout text of the panel's four controls.
    static QString LayoutText();

    // --- user actions (also what tests drive) ---
    void SetSearchText(const QString& text);
    QString SearchText() const;
    // The search edit changed: every participant of the table whose name
    // matches gets its main row again (no camera rows); the count stays.
    void OnSearchChanged();
    void OnClearSearch();
    // A click on a row (only with the video feature on).
    void OnRowClicked(int row);
    // Sets up the context menu for the row; false when none is shown.
    bool PrepareContextMenu(int row);
    // A right click: selects the row and shows its menu at the screen point.
    void OnRowRightClicked(int row, const QPoint& screenPoint);
    // A context-menu command on the first selected row.
    void OnMenuCommand(int command);
    // The "userlist" popup of menu 159.
    QMenu* ContextMenu() const { return m_pPopup; }
    void SelectRow(int row);

    // --- signals (connected by the window) ---
    // Watch or unwatch: participant's user id, camera index, row video status.
    CSignal3<uint32_t, uint32_t, uint32_t> m_sigWatchRequest;
    CSignal1<int> m_sigPrivateChat;
    CSignal0 m_sigDropOldestSpeaker;
    CSignal0 m_sigRevokeControl;
    CSignal1<unsigned> m_sigChangeChairman;
    CSignal0 m_sigShowSettings;
    // Command 33030 on another participant's row: his id.
    CSignal1<uint32_t> m_sigRemoteSettings;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void RefreshCountLabel();
    void SortAndShow();
    // Puts the model's rows into the list control (changed rows only).
    void ShowRows();
    uint32_t SelectedUserId() const;
    void RecalcLayout();

    const IMeetingCore& m_core;
    ServerDoor& m_door;
    // The row records, owned here in display order; the list points at them.
    UserRowModel m_rows;
    const int m_nRowTag = 0;
    QMenu* m_pMenu = nullptr;   // menu 159, owned by the panel
    QMenu* m_pPopup = nullptr;  // its first popup
    CToolTipCtrlEx* m_pToolTip = nullptr;
    CEvaLayout m_Layout;
    CEva m_Eva;
    int m_nParticipantCount = 0;
    bool m_bPrivateChatAllowed = false;
    int m_nSpeakerCount = 0;
};
