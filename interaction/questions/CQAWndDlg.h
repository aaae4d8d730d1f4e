#pragma once
// The scrolling container of the question item list (template 246): stacks
// its entries top to bottom with 2-pixel gaps and scrolls them in steps of
// 20 pixels. It does not own the entries.

#include "CDialogBase.h"
#include "CSignal.h"

#include <vector>

class CQAWnd;
class QScrollBar;

class CQAWndDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 246;
    static constexpr int kScrollStep = 20;

    explicit CQAWndDlg(QWidget* owner = nullptr);
    ~CQAWndDlg() override;

    void AddWnd(CQAWnd* entry);
    void RemoveWnd(CQAWnd* entry);
    const std::vector<CQAWnd*>& Entries() const { return m_entries; }

    int ScrollPosition() const { return m_nScrollPos; }
    int ScrollMaximum() const { return m_nScrollMax; }
    // One step up (negative) or down (positive), within the range.
    void ScrollBy(int steps);
    // The width entries may take (the client width less the scroll bar).
    int ClientWidth() const;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnEntryHeightChanged(CQAWnd* entry);
    void Restack();
    void UpdateScrollRange();

    std::vector<CQAWnd*> m_entries;
    int m_nAdded = 0;
    int m_nScrollPos = 0;
    int m_nScrollMax = 0;
    QScrollBar* m_pScrollBar = nullptr;
};
