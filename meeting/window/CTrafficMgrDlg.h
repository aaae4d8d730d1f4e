#pragma once
// The traffic manager page of the data area (template 233): the running
// programs the meeting watches for, and one button that ends them all. The
// window's process scan fills it; the page keeps no list of names itself.

#include "CDialogBase.h"
#include "CEva.h"
#include "CEvaLayout.h"

#include <QString>

#include <string>
#include <sys/types.h>

class CListCtrlEx;

class CTrafficMgrDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 233;
    enum : int {
        IDC_TRAFFIC_LIST = 1266,
        IDC_TRAFFIC_LABEL = 1360,
        IDC_END_PROCESS = 1069,
    };

    explicit CTrafficMgrDlg(QWidget* parent = nullptr);
    ~CTrafficMgrDlg() override;

    // The newest row goes on top; the name shows through the skin's drawn
    // item, the pid is the row's data.
    void AddProcess(std::string name, uint32_t processId);
    void ClearProcesses();
    void ApplyLanguage() override;
    void RecalcLayout();

    int RowCount() const;
    QString RowName(int row) const;
    uint32_t RowProcessId(int row) const;

    // The end button: every row's process, first to last; a row whose pid no
    // longer runs that program of this user is skipped without a word.
    void OnEndProcesses();
    // One row's process; false when it was skipped.
    static bool EndProcess(uint32_t processId, const std::string& name);

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;

private:
    CListCtrlEx* List() const;

    CEvaLayout m_Layout;
    CEva m_Eva;
};
