#pragma once
// The share chooser (template 146), run modally by the window when the
// sharing page asks to start a share: the desktop and the media client's
// shareable windows, with a quality that chooses between the desktop stream
// and the sharing host, or the screen region under the capture frame.

#include "CDialogBase.h"
#include "ShareChooserRules.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CRtmpClient;
class QTreeWidget;

class CAppshareDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 146;
    enum : int {
        IDC_CHOOSER_OK = 1060,
        IDC_CHOOSER_CANCEL = 1061,
        IDC_CHOOSER_LIST = 1105,
        IDC_CHOOSER_QUALITY = 1107,
        IDC_CHOOSER_PROGRAM = 1399,
        IDC_CHOOSER_REGION = 1169,
    };

    // `client` lists the shareable windows; null lists only the desktop.
    explicit CAppshareDlg(CRtmpClient* client, QWidget* parent = nullptr);

    // Results after IDOK.
    uint32_t m_hShareWnd = 0;
    QString m_strShareName;
    int m_nShareKind = kShareProgramHigh;

    // Shows the chooser's message (tests replace it: a box would wait).
    std::function<void(QWidget* owner, const QString& text)> m_showMessage;

    QTreeWidget* List() const;
    void ChooseRegion(bool region);
    void OnOK() override;

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CRtmpClient* m_pClient;
    std::vector<ShareChooserRow> m_rows;
};
