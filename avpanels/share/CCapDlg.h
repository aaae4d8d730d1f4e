#pragma once
// The capture-region frame (template 273): a half-transparent green outline
// on top of everything, whose inside the media client captures when a region
// is shared. Only the drawn parts belong to the window (its shape mask), so
// the inside passes clicks to the windows below; the top band and the sides
// drag it, the corners size it. It links nothing but platform/ui and Qt, so
// that other programs can show the same frame: the messenger plug-in shows
// its own variant (template 195): dark purple, visible from creation, not
// sizable, with the hand cursor all over it.

#include "CDialogBase.h"

#include <QColor>
#include <QCursor>

#include <optional>

class CCapDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 273;
    static constexpr int IDD_MESSENGER = 195;

    enum class Variant {
        Program,   // template 273, green, sizable by its corners
        Messenger, // template 195, RGB(15, 0, 15), fixed size, hand cursor
    };

    explicit CCapDlg(QWidget* parent = nullptr, Variant variant = Variant::Program);

    // The cursor over the frame; none keeps the default one.
    std::optional<QCursor> m_hCursor;
    // The outline's colour (COLORREF RGB(0, 255, 0) here).
    QColor m_penColour;

    // Made and shown as the main program does it: at 650 x 505, where it was.
    void ShowFrame();

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UpdateMask();

    Variant m_variant;

    // A drag or size by hand where the window system does not do it.
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
    unsigned m_pressEdges = 0;
    bool m_pressed = false;
};
