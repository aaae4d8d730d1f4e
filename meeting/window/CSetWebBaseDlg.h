#pragma once
// The live end's user base count (template 214): the chairman types digits,
// OK publishes them as typed.

#include "CDialogBase.h"

class IMeetingCore;

class CSetWebBaseDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 214;
    enum : int {
        IDC_OK = 1,
        IDC_CANCEL = 2,
        IDC_COUNT = 1304,
        IDC_COUNT_LABEL = 1308,
        IDC_EXPLANATION = 1309,
    };

    explicit CSetWebBaseDlg(IMeetingCore& core, QWidget* parent = nullptr);
    ~CSetWebBaseDlg() override;

    void ApplyLanguage() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    IMeetingCore& m_core;
};
