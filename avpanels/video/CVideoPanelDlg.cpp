#include "CVideoPanelDlg.h"

namespace {

const DialogTemplate kTemplate{CVideoPanelDlg::IDD, 275, 200, "MS Shell Dlg", 9, {}};

} // namespace

CVideoPanelDlg::CVideoPanelDlg(QWidget* parent) : CDialogBase(kTemplate, parent) {}

CVideoPanelDlg::~CVideoPanelDlg() = default;
