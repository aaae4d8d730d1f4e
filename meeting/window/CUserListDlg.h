#pragma once
// The user list of the meeting window (template 137). This first form holds
// the empty participant list and the list's signals; rows, menus and status
// columns come with the user list itself.

#include "CDialogBase.h"
#include "CSignal.h"

#include <cstdint>

class CMyListCtrl;

class CUserListDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 137;
    enum : int { IDC_USERLIST = 1213 };

    explicit CUserListDlg(QWidget* parent = nullptr);
    ~CUserListDlg() override;

    CMyListCtrl* List() const;

    // Watch or unwatch a camera (user id, camera index, watch).
    CSignal3<uint32_t, uint32_t, uint32_t> m_sigWatchVideo;
    CSignal1<int> m_sigPrivateChat;
    CSignal0 m_sigSpeakRequest;
    CSignal0 m_sigRevokeControl;
    CSignal1<int> m_sigHandOverChair;
    CSignal0 m_sigSettings;

protected:
    void OnSize(int type, int cx, int cy) override;
};
