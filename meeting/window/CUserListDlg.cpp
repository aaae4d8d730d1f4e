#include "CUserListDlg.h"

#include "CListItemData.h"
#include "CMyListCtrl.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "LanguageTexts.h"

#include <QLabel>

#include <algorithm>

#include <array>

namespace {

using K = DialogControlKind;

constexpr std::array kControls = {
    DialogControl{CUserListDlg::IDC_COUNT_LABEL, K::Static, 0, 0, 180, 12},
    DialogControl{CUserListDlg::IDC_USERLIST, K::Custom, 0, 14, 180, 186},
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

bool CUserListDlg::OnInitDialog()
{
    RefreshCountLabel();
    return true;
}

void CUserListDlg::OnSize(int, int cx, int cy)
{
    constexpr int kLabelHeight = 18;
    if (QWidget* label = GetDlgItem(IDC_COUNT_LABEL))
        label->setGeometry(4, 0, cx - 8, kLabelHeight);
    if (QWidget* list = GetDlgItem(IDC_USERLIST))
        list->setGeometry(0, kLabelHeight, cx, qMax(0, cy - kLabelHeight));
}

QString CUserListDlg::CountLabel() const
{
    return QStringLiteral("%1(%2%3)").arg(g_ULM_tilte).arg(m_nParticipantCount).arg(g_ULM_label_user);
}

void CUserListDlg::RefreshCountLabel()
{
    if (auto* label = GetControl<QLabel>(IDC_COUNT_LABEL))
        label->setText(CountLabel());
}

int CUserListDlg::FindMainRow(uint32_t userId) const
{
    CMyListCtrl* list = List();
    if (!list)
        return -1;
    for (int row = 0; row < list->rowCount(); ++row) {
        const CListItemData* data = list->GetItemData(row);
        if (data && data->userId == userId && data->cameraIndex == 0)
            return row;
    }
    return -1;
}

void CUserListDlg::AddUserRow(const CParticipant* participant, bool count)
{
    CMyListCtrl* list = List();
    if (!participant || !list)
        return;
    auto record = std::make_unique<CListItemData>();
    record->kind = CListItemData::kParticipantRow;
    record->userId = participant->GetMeetBuddyID();
    record->cameraIndex = 0;
    record->userType = participant->GetUserType();
    record->chairman = participant->IsChairman();
    record->name = participant->GetNickName();
    record->videoStatus = participant->GetVideoStatus(0);
    record->audioStatus = participant->GetAudioStatus();
    record->terminalKind = static_cast<int>(participant->GetRuntimeType());
    list->InsertRow(list->rowCount(), record.get());
    m_records.push_back(std::move(record));
    if (count) {
        ++m_nParticipantCount;
        RefreshCountLabel();
    }
}

void CUserListDlg::AddCameraRows(const CParticipant* participant, const AMFVariant& cameras)
{
    CMyListCtrl* list = List();
    if (!participant || !list)
        return;
    const int main = FindMainRow(participant->GetMeetBuddyID());
    if (main < 0)
        return;
    // Bounded by what a participant can carry, whatever the list says.
    constexpr size_t kMaxCameras = 16;
    const size_t count = std::min(cameras.IsArray() ? cameras.MapSize() : 0, kMaxCameras);
    for (size_t i = 1; i < count; ++i) {
        auto record = std::make_unique<CListItemData>();
        record->kind = CListItemData::kParticipantRow;
        record->userId = participant->GetMeetBuddyID();
        record->cameraIndex = static_cast<int>(i);
        record->name = QString::fromStdString(cameras[static_cast<unsigned>(i)]["DeviceName"].AsString());
        list->InsertRow(main + static_cast<int>(i), record.get());
        m_records.push_back(std::move(record));
    }
}

void CUserListDlg::UpdateUser(uint32_t userId, int cameraIndex)
{
    const CParticipant* participant = CParticipantManager::GetInstance()->FindUser(userId);
    CMyListCtrl* list = List();
    if (!participant || !list)
        return;
    const int row = list->FindItem(userId, cameraIndex);
    if (row < 0)
        return;
    if (CListItemData* data = list->GetItemData(row)) {
        data->name = participant->GetNickName();
        if (cameraIndex == 0)
            data->feedback = participant->GetFeedBack();
        data->userType = participant->GetUserType();
        data->chairman = participant->IsChairman();
        data->audioStatus = participant->GetAudioStatus();
        data->videoStatus = participant->GetVideoStatus(cameraIndex);
        data->controlStatus = participant->GetControlStatus();
        data->operateStatus = participant->GetOperateStatus();
    }
    list->viewport()->update();
}

void CUserListDlg::RemoveUserRows(uint32_t userId)
{
    CMyListCtrl* list = List();
    const CParticipant* participant = CParticipantManager::GetInstance()->FindUser(userId);
    const int main = FindMainRow(userId);
    if (list && participant && main >= 0) {
        const int most = participant->GetCameraCount() > 0 ? participant->GetCameraCount() : 1;
        int removed = 0;
        while (removed < most && main < list->rowCount()) {
            const CListItemData* data = list->GetItemData(main);
            if (!data || data->userId != userId)
                break;
            list->removeRow(main);
            std::erase_if(m_records, [data](const std::unique_ptr<CListItemData>& r) { return r.get() == data; });
            ++removed;
        }
    }
    m_nParticipantCount = std::max(0, m_nParticipantCount - 1);
    RefreshCountLabel();
}

int CUserListDlg::GetRowCount() const
{
    CMyListCtrl* list = List();
    return list ? list->rowCount() : 0;
}

uint32_t CUserListDlg::GetRowParticipant(int row) const
{
    CMyListCtrl* list = List();
    if (!list || row < 0 || row >= list->rowCount())
        return 0;
    const CListItemData* data = list->GetItemData(row);
    if (!data || data->cameraIndex != 0 || !CParticipantManager::GetInstance()->FindUser(data->userId))
        return 0;
    return data->userId;
}
