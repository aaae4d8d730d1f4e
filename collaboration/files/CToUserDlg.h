#pragma once
// The receivers of an upload (template 155): the participants with check
// boxes and an "all" check button. OK gives either all receivers or the
// ticked ones; with nobody ticked and "all" clear it does nothing.

#include "CDialogBase.h"

#include <cstdint>
#include <utility>
#include <vector>

class CToUserDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 155;
    enum : int { IDC_USERS = 1173, IDC_ALL = 1174, IDC_OK = 1175, IDC_CANCEL = 1176 };

    explicit CToUserDlg(std::vector<std::pair<uint32_t, QString>> participants, QWidget* parent = nullptr);
    ~CToUserDlg() override;

    void ApplyLanguage() override;
    // Ticks or clears a participant's row (tests, and the user's click).
    void SetTicked(uint32_t userId, bool ticked);

    bool m_bAllUsers = true;
    std::vector<uint32_t> m_receivers;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::vector<std::pair<uint32_t, QString>> m_participants;
};
