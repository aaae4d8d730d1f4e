#include "CUserListDlg.h"

#include "CMyListCtrl.h"

#include <array>

namespace {

using K = DialogControlKind;

constexpr std::array kControls = {
    DialogControl{CUserListDlg::IDC_USERLIST, K::Custom, 0, 0, 180, 200},
};

const DialogTemplate kTemplate{CUserListDlg::IDD, 180, 200, "MS Shell Dlg", 9, kControls};

} // namespace

CUserListDlg::CUserListDlg(QWidget* parent) : CDialogBase(kTemplate, parent)
{
    SetControlFactory(IDC_USERLIST, [](const DialogControl&, QWidget* owner) -> QWidget* {
        auto* list = new CMyListCtrl(owner);
        list->InitStyle();
        return list;
    });
}

CUserListDlg::~CUserListDlg() = default;

CMyListCtrl* CUserListDlg::List() const
{
    return GetControl<CMyListCtrl>(IDC_USERLIST);
}

void CUserListDlg::OnSize(int, int cx, int cy)
{
    if (QWidget* list = GetDlgItem(IDC_USERLIST))
        list->setGeometry(0, 0, cx, cy);
}
