#pragma once

#include <QPointer>
#include <QWidget>

#include <initializer_list>
#include <memory>
#include <vector>

// A thin bar between panels: the user drags it, two grey lines follow the
// pointer, and on release the bar moves and the windows on either side grow
// or shrink by the distance dragged.
class CSplitterBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kVertical = 1;   // moves left and right
    static constexpr int kHorizontal = 2; // moves up and down

    explicit CSplitterBar(QWidget* parent = nullptr);
    ~CSplitterBar() override;

    int SetOrientation(int orientation);
    int GetOrientation() const { return m_nOrientation; }
    void SetWindowsBefore(std::initializer_list<QWidget*> windows);
    void SetWindowsAfter(std::initializer_list<QWidget*> windows);
    void SetWindowsBefore(const std::vector<QWidget*>& windows);
    void SetWindowsAfter(const std::vector<QWidget*>& windows);
    // Limits around centre (parent coordinates; negative: the bar's centre).
    void SetRangeAround(int before, int after, int centre);
    void SetRange(int lower, int upper);
    void SetKeepBefore(int pixels);
    void SetKeepAfter(int pixels);
    void SetMinBefore(int pixels) { SetKeepBefore(pixels); }
    void SetMinAfter(int pixels) { SetKeepAfter(pixels); }
    void RecalcLimits();

    int GetLowerLimit() const { return m_nLower; }
    int GetUpperLimit() const { return m_nUpper; }
    bool IsDragging() const { return m_bDragging; }

protected:
    // Shows the drag feedback at (x, y) in parent coordinates; the lines run
    // along the bar at the drag coordinate - 1 and + 1.
    virtual void DrawDragLines(int x, int y);
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int DragCoordinate(const QPoint& point) const { return m_nOrientation == kVertical ? point.x() : point.y(); }
    int Centre() const;
    void MoveWindows(int delta);
    void HideDragLines();

    bool m_bDragging = false;
    int m_nOrientation = kVertical;
    QPoint m_ptDrag;
    int m_nLower = -1;
    int m_nUpper = -1;
    int m_nDragStart = 0;
    int m_nKeepBefore = 100;
    int m_nKeepAfter = 100;
    std::vector<QPointer<QWidget>> m_before;
    std::vector<QPointer<QWidget>> m_after;
    std::unique_ptr<QWidget> m_dragLines;
};
