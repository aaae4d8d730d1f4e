#pragma once
// The messenger invitation (template 194), for a participant started from
// the messenger: the contacts not in the meeting on the left, the chosen
// ones on the right; after IDOK the caller reads the chosen ids.

#include "CDialogBase.h"
#include "InviteChoice.h"

#include <cstdint>
#include <vector>

class QListWidget;

class CIMInviteDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 194;
    enum : int {
        IDC_CONTACTS = 1249,
        IDC_CHOSEN = 1250,
        IDC_ADD = 1251,
        IDC_REMOVE = 1252,
        IDC_CONTACTS_LABEL = 1253,
        IDC_CHOSEN_LABEL = 1254,
    };

    explicit CIMInviteDlg(QWidget* parent = nullptr);
    ~CIMInviteDlg() override;

    // Before the dialog opens: the stored contact list (empty when the
    // list never came), the local account and the accounts present.
    void SetContacts(const std::vector<IMContact>& contacts, uint32_t localAccountId,
                     const std::vector<uint32_t>& presentAccountIds);

    void OnAdd();
    void OnRemove();
    // After IDOK: the chosen ids in list order.
    const std::vector<uint32_t>& ChosenIds() const { return m_ChosenIds; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void ShowLists();
    static std::vector<int> SelectedRows(QListWidget* list);

    InviteChoice m_Choice;
    std::vector<uint32_t> m_ChosenIds;
};
