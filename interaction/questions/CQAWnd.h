#pragma once
// One entry of the question item list: a stack of lines, each a picture and
// a wrapped text, drawn by the entry itself. The container (CQAWndDlg)
// stacks the entries by their height.

#include "CSignal.h"
#include "Colorref.h"
#include "QAWndItem.h"

#include <QImage>
#include <QWidget>

#include <map>

class CQAWnd : public QWidget
{
    Q_OBJECT
public:
    CQAWnd();
    ~CQAWnd() override;

    // A visible child of the container at rect.
    bool Create(QWidget* container, const QRect& rect, int lineHeight, int flag);
    void SetBackgroundImages(const QImage* normal, const QImage* hover);
    void SetHeight(int height) { m_nHeight = height; }
    int GetHeight() const { return m_nHeight; }
    void AddItem(const QAWndItem& item);
    void UpdateItem(const QAWndItem& item);
    QString GetItemText(int index) const;
    const QAWndLine* Line(int index) const;
    void RelayoutItems();

    // The rectangle the container keeps for the entry.
    QRect m_rcKept;

    CSignal1<QWidget*> m_sigRightClick;
    CSignal1<CQAWnd*> m_sigHeightChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lays one line out; true when its height changed.
    bool LayoutLine(QAWndLine& line);
    void FinishLayout();
    // The lines' texts as the entry's accessible name.
    void TellTexts();

    COLORREF m_crBackground = 0xFFFFFF;
    COLORREF m_crText = 0x000000;
    COLORREF m_crBorder = 0xD5A454;
    COLORREF m_crSeparator = 0xFEF7E8;
    const QImage* m_pNormal = nullptr;
    const QImage* m_pHover = nullptr;
    bool m_bHovering = false;
    bool m_bBorder = true;
    int m_nHeight = 45;
    int m_nLineHeight = 20;
    int m_nFlag = 0;
    QWidget* m_pContainer = nullptr;
    std::map<int, QAWndLine> m_lines;
};
