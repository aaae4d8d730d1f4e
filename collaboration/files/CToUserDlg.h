#pragma once
// The receivers of an upload (template 155): the other participants, each
// with a check box, under an "all" check button. It opens with everybody
// ticked; OK stays grey while nobody is, and gives either all receivers or
// the ticked ones.

#include "CDialogBase.h"
#include "ReceiverChoice.h"

#include <cstdint>
#include <utility>
#include <vector>

class CToUserDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 155;
    enum : int { IDC_USERS = 1173, IDC_ALL = 1174, IDC_OK = 1175, IDC_CANCEL = 1176 };
    enum Column : int { CheckColumn, NameColumn };

    explicit CToUserDlg(std::vector<std::pair<uint32_t, QString>> participants, QWidget* parent = nullptr);
    ~CToUserDlg() override;

    void ApplyLanguage() override;
    // Ticks or clears a participant's row as a click on its check box does.
    void SetTicked(uint32_t userId, bool ticked);

    bool m_bAllUsers = true;
    std::vector<uint32_t> m_receivers;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnAllClicked(bool ticked);
    void OnRowChanged(int row);
    // Shows the choice's ticks on the rows, the "all" button and OK.
    void ShowChoice();

    std::vector<std::pair<uint32_t, QString>> m_participants;
    ReceiverChoice m_choice;
    bool m_bShowing = false;
};
