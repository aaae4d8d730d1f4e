#pragma once
// The chairman's rights window (template 224): one row per right of the
// rights table, one check cell per kind of participant. A click takes effect
// at once: the local table takes the row's new flags and the bus carries them
// to every other client. OK and Cancel only close the window.

#include "AMFVariant.h"
#include "CDialogBase.h"

#include <string>

class CListCtrlEx;
class IMeetingCore;

class CRightsManagementDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 224;
    enum : int {
        IDC_RIGHTS_LIST = 1266,
        IDC_OK = 1,
        IDC_CANCEL = 2,
    };
    static constexpr int kRowHeight = 23;

    explicit CRightsManagementDlg(IMeetingCore& core, QWidget* parent = nullptr);
    ~CRightsManagementDlg() override;

    CListCtrlEx* List() const;
    void FillRows();
    // A check cell of a row changed; checks holds the row's three flags after
    // the click. Only a chairman's click has an effect; anybody else's closes
    // the window.
    void OnCheckChanged(int row, const AMFVariant& checks);
    // The right's key of a row (empty past the end).
    std::string RowKey(int row) const;

protected:
    bool OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void SetRowChecks(int row, const AMFVariant& value);
    void SetRowEnabled(int row, const AMFVariant& value);
    void PublishRight(const std::string& key, const AMFVariant& checks);

    IMeetingCore& m_core;
};
