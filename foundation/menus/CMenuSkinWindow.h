#pragma once

#include "CWindowSubclass.h"

#include <QMenu>
#include <QPointer>
#include <QRect>

class CMenuColorTable;
class QPainter;

// The skin of one shown popup menu: the menu draws its items in the table's
// colours, and this object paints the frame around them: a one-pixel border,
// the rest of the frame in the menu colour, optionally a side band.
class CMenuSkinWindow : public CWindowSubclass {
public:
    static constexpr int kFrame = 3;

    CMenuSkinWindow(CMenuColorTable& table, int flags, int sideBandWidth);
    ~CMenuSkinWindow() override;

    bool Attach(QMenu* menu);
    void Detach();
    void Reapply() { if (m_menu) ApplyLook(); }
    QMenu* Menu() const { return m_menu; }
    void SetOwner(CMenuSkinWindow* owner) { m_owner = owner; }
    CMenuSkinWindow* Owner() const { return m_owner; }

    void PaintFrame(QPainter& painter);
    // The band along the left edge inside the frame.
    QRect SideBandRect() const;
    QRect ClientRect() const;

    bool WindowProc(HWND window, QEvent* event) override;

private:
    void ApplyLook();

    CMenuColorTable& m_table;
    int m_flags;
    int m_sideBandWidth;
    QPointer<QMenu> m_menu;
    CMenuSkinWindow* m_owner = nullptr;
    bool m_placed = false;
};
