/*
 * Shows a half-transparent outline on top of the screen that the user drags and, in the program
 * variant, also sizes. CaptureFrameRules supplies the rectangles for both the window mask and the
 * painting, so the pixels that take clicks are the pixels that are seen. A press is offered to the
 * window system first; if that declines, the press is recorded and mouseMoveEvent works from the
 * record until a release. The mask depends on the size, so each resize rebuilds it.
 */
#include "CCapDlg.h"

#include "CaptureFrameRules.h"
#include "Colorref.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

namespace {

const DialogTemplate kCapTemplate{CCapDlg::IDD, 255, 147, "MS Shell Dlg", 8, {}};
const DialogTemplate kMessengerCapTemplate{CCapDlg::IDD_MESSENGER, 266, 202, "MS Shell Dlg", 8, {}};

// The messenger's frame is told apart from the program's by its colour.
constexpr unsigned kDarkPurple = 0x000F000F; // COLORREF RGB(15, 0, 15)

// The label in the top band, at the place the frame has always shown it.
const QRect kLabelRect(2, 2, 98, 18);

// The bits are translated one by one because Qt numbers its edges differently: left is 1 and top
// is 2 in FrameEdge, but Qt::TopEdge is 1 and Qt::LeftEdge is 2, so a plain cast would swap them.
Qt::Edges EdgesOf(unsigned edges)
{
    Qt::Edges result;
    if (edges & CaptureFrameRules::kEdgeLeft)
        result |= Qt::LeftEdge;
    if (edges & CaptureFrameRules::kEdgeTop)
        result |= Qt::TopEdge;
    if (edges & CaptureFrameRules::kEdgeRight)
        result |= Qt::RightEdge;
    if (edges & CaptureFrameRules::kEdgeBottom)
        result |= Qt::BottomEdge;
    return result;
}

} // namespace

CCapDlg::CCapDlg(QWidget* parent, Variant variant)
    : CDialogBase(variant == Variant::Messenger ? kMessengerCapTemplate : kCapTemplate, parent)
    , m_penColour(ColorrefToQColor(variant == Variant::Messenger ? kDarkPurple : CaptureFrameRules::kGreen))
    , m_variant(variant)
{
    // A tool window on top, without a frame of the window system's: the
    // frame draws its own outline and its inside must stay a hole.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // 127 / 255 is about 0.5, and it applies to the whole window, label included.
    setWindowOpacity(CaptureFrameRules::kOpacity / 255.0);
    // Closing only hides the frame; the object lives on until its owner destroys it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // This gives 40 x 52 px: two 16-px grips with 8 px between them across, and the 20-px band
    // plus two grips down, so opposite corners never overlap.
    setMinimumSize(2 * CaptureFrameRules::kCornerGrip + 8, CaptureFrameRules::kTopBandInside + 2 * CaptureFrameRules::kCornerGrip);
    if (variant == Variant::Messenger)
        m_hCursor = QCursor(Qt::PointingHandCursor);
}

bool CCapDlg::OnInitDialog()
{
    setAutoFillBackground(false);
    if (m_hCursor)
        setCursor(*m_hCursor);
    UpdateMask();
    return true;
}

void CCapDlg::ShowFrame()
{
    // Only the size is set, so the frame keeps its position; this replaces the size taken from the
    // template.
    resize(CaptureFrameRules::kInitialWidth, CaptureFrameRules::kInitialHeight);
    show();
    showNormal();
    raise();
}

void CCapDlg::UpdateMask()
{
    QRegion shape;
    // FrameRect excludes its right and bottom, while a QRect made from two points includes the
    // second one, hence the - 1: a left side from 0 to 5 covers columns 0 to 4.
    for (const FrameRect& part : CaptureFrameRules::DrawnParts(width(), height()))
        shape += QRect(QPoint(part.left, part.top), QPoint(part.right - 1, part.bottom - 1));
    setMask(shape);
}

void CCapDlg::resizeEvent(QResizeEvent* event)
{
    CDialogBase::resizeEvent(event);
    UpdateMask();
}

void CCapDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    for (const FrameRect& part : CaptureFrameRules::DrawnParts(width(), height()))
        painter.fillRect(QRect(QPoint(part.left, part.top), QPoint(part.right - 1, part.bottom - 1)), m_penColour);
    painter.setPen(Qt::black);
    painter.drawText(kLabelRect, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("传输区域"));
}

void CCapDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CDialogBase::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    if (!CaptureFrameRules::DragsFrame(width(), height(), at.x(), at.y()))
        return;
    // The messenger's frame keeps its size: every grip drags it.
    const unsigned edges = m_variant == Variant::Messenger
        ? CaptureFrameRules::kEdgeNone
        : CaptureFrameRules::ResizeEdgesAt(width(), height(), at.x(), at.y());
    // The window system moves and sizes where it can (it knows the screen's
    // edges); by hand otherwise (the offscreen platform, some X servers).
    if (QWindow* window = windowHandle()) {
        // Once the window system has taken over, m_pressed stays false and mouseMoveEvent leaves
        // the geometry alone.
        if (edges != CaptureFrameRules::kEdgeNone ? window->startSystemResize(EdgesOf(edges)) : window->startSystemMove())
            return;
    }
    m_pressed = true;
    m_pressEdges = edges;
    m_pressGlobal = event->globalPosition().toPoint();
    // Each move is computed from the geometry at the press, not from the last one, so clamped
    // steps don't add up to a drift.
    m_pressGeometry = geometry();
}

void CCapDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
    if (m_pressEdges == CaptureFrameRules::kEdgeNone) {
        move(m_pressGeometry.topLeft() + delta);
        return;
    }
    QRect target = m_pressGeometry;
    // The limit is put on the moving edge, so the opposite edge stays where it is. With right() at
    // 649 and a minimum width of 40, the left edge stops at 609 however far the pointer goes.
    if (m_pressEdges & CaptureFrameRules::kEdgeLeft)
        target.setLeft(std::min(target.left() + delta.x(), target.right() - minimumWidth()));
    if (m_pressEdges & CaptureFrameRules::kEdgeRight)
        target.setRight(std::max(target.right() + delta.x(), target.left() + minimumWidth()));
    if (m_pressEdges & CaptureFrameRules::kEdgeTop)
        target.setTop(std::min(target.top() + delta.y(), target.bottom() - minimumHeight()));
    if (m_pressEdges & CaptureFrameRules::kEdgeBottom)
        target.setBottom(std::max(target.bottom() + delta.y(), target.top() + minimumHeight()));
    setGeometry(target);
}

void CCapDlg::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    CDialogBase::mouseReleaseEvent(event);
}
