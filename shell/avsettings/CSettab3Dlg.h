#pragma once
// The transport page: video over TCP or UDP.

#include "AMFVariant.h"
#include "CDialogBase.h"
#include "CSignal.h"

class CMediaDevices;

class CSettab3Dlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 254;
    enum : int { IDC_GROUP = 1125, IDC_TCP = 1391, IDC_UDP = 1169, IDC_APPLY = 1110 };

    explicit CSettab3Dlg(CMediaDevices& devices, QWidget* parent = nullptr);

    // Takes "Config2" of the whole record when it is there.
    void SetConfig(const AMFVariant& record);
    // {"bTcp": choice}
    AMFVariant GetConfig() const;
    bool IsTcp() const { return m_bTcp; }
    // Whether SetConfig has run: the choice then stands for what is stored.
    bool IsLoaded() const { return m_bLoaded; }
    void ApplyLanguage() override;
    void OnApply();

    CSignal0 m_sigApplied;

protected:
    bool OnInitDialog() override;

private:
    CMediaDevices& m_devices;
    bool m_bTcp = true;
    bool m_bLoaded = false;
};
