/*
 * Runs the screenshot overlay on a frozen picture: mouse events draw or adjust a rectangle, and OK
 * or a double click inside it leads through SaveAndUpload to the clipboard, a BMP file and the
 * host's upload. The rectangle lives in m_tracker, and m_bSelection says whether it counts.
 * m_bDragging is set while a new one is drawn, m_bButtonDown while the left button draws or
 * adjusts. A press sets these flags, and the release clears the last two and brings up the
 * buttons. CatchScreenRules supplies the texts, the file name and the button positions.
 */
#include "CCatchScreenDlg.h"

#include "LanguageTexts.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QtEndian>

// Last: Xlib's macros break Qt's headers.
#include "WholeScreenCopy.h"
#include "XScreenConnection.h"
#undef Bool
#undef None
#undef Status
#undef Unsorted

namespace {

// Right and bottom lie just outside the rectangle, so the size is the plain difference: left 10
// and right 14 give a width of 4.
QRect ToQRect(const CRectTracker::Rect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

// The window takes the picture's size in pixels and sits at the origin, so a mouse position serves
// directly as a pixel position in m_frozen.
CCatchScreenDlg::CCatchScreenDlg(QImage frozen, Host host, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_nScreenWidth(frozen.width())
    , m_nScreenHeight(frozen.height())
    , m_pHint(new CCaptureHintEdit(this))
    , m_frozen(frozen.convertToFormat(QImage::Format_RGB32))
    , m_pOk(new QPushButton(g_rotation_ok, this))
    , m_pCancel(new QPushButton(g_rotation_cancel, this))
    , m_host(std::move(host))
{
    setObjectName(QStringLiteral("CatchScreen"));
    // Without tracking, the colour under the cursor would be followed only while a button is held.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setGeometry(0, 0, m_nScreenWidth, m_nScreenHeight);
    // A third of the screen's width, kept between 120 and 260: 1920 gives 640 and so 260, 600
    // gives 200, 300 gives 100 and so 120.
    m_pHint->resize(std::min(260, std::max(m_nScreenWidth / 3, 120)), 220);
    m_pHint->move(10, 10);
    m_pOk->setObjectName(QStringLiteral("CatchScreen.ok"));
    m_pCancel->setObjectName(QStringLiteral("CatchScreen.cancel"));
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { reject(); });
    ShowButtons(false);
    UpdateHint(QPoint(0, 0));
    setFocus();
}

// Tries the X11 copy first, then Qt's grab. If the grab gives nothing, a black picture of the
// screen's size still lets the overlay open; a null image comes back only when there is no screen
// at all.
QImage CCatchScreenDlg::TakeFrozenScreen()
{
    XScreenConnection connection;
    WholeScreenCopy copy;
    if (connection.Open(nullptr) && copy.Take(connection)) {
        QImage image(copy.width, copy.height, QImage::Format_RGB32);
        // The copied pixels lie row after row with no gap, four bytes each, so row y starts at y *
        // width. The target row is asked of the image.
        for (int y = 0; y < copy.height; ++y)
            memcpy(image.scanLine(y), copy.pixels.data() + size_t(y) * size_t(copy.width), size_t(copy.width) * 4);
        return image;
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QImage grabbed = screen->grabWindow(0).toImage();
        if (!grabbed.isNull())
            return grabbed;
        QImage black(screen->geometry().size(), QImage::Format_RGB32);
        black.fill(Qt::black);
        return black;
    }
    return {};
}

QStringList CCatchScreenDlg::SelectionBoxLines() const
{
    if (!m_bButtonDown || !m_bSelection)
        return {};
    return CatchScreenRules::SelectionBoxLines(m_tracker.m_rect, m_cursor);
}

CatchScreenRules::State CCatchScreenDlg::State() const
{
    // Only drawing a new rectangle counts as dragging. Moving or resizing an existing one does not
    // set m_bDragging and stays Selected.
    if (m_bDragging && m_bSelection)
        return CatchScreenRules::State::Dragging;
    return m_bSelection ? CatchScreenRules::State::Selected : CatchScreenRules::State::None;
}

QImage CCatchScreenDlg::CopyScreenRect(const CRectTracker::Rect& rect, bool fromFrozen)
{
    const CRectTracker::Rect r = rect.Normalised();
    if (rect.IsEmpty() || r.IsEmpty())
        return {};
    // A rectangle reaching past the edge loses the part outside: left -10 to right 50 becomes 0 to
    // 50. Without this, QImage::copy would fill the outside with blank pixels.
    const QRect clipped = ToQRect(r).intersected(QRect(0, 0, m_nScreenWidth, m_nScreenHeight));
    if (clipped.isEmpty())
        return {};
    if (!fromFrozen)
        return TakeFrozenScreen().copy(clipped);
    const QImage copy = m_frozen.copy(clipped);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(copy);
    return copy;
}

bool CCatchScreenDlg::SaveBitmap(const QImage& image, const QString& path)
{
    if (image.isNull())
        return false;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    // Three bytes a pixel, rounded up to a multiple of 4. Width 5: 24 * 5 + 31 = 151, / 32 = 4, *
    // 4 = 16, which is 15 bytes of pixels and one of padding.
    const int stride = (24 * width + 31) / 32 * 4;
    const quint32 imageBytes = quint32(stride) * quint32(height);
    // Filling with zeros also sets the header fields not written below and the padding at the end
    // of each row.
    QByteArray data(54 + int(imageBytes), '\0');
    uchar* p = reinterpret_cast<uchar*>(data.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(54 + imageBytes, p + 2);
    qToLittleEndian<quint32>(54, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(width, p + 18);
    // A positive height tells readers that the rows are stored bottom up, which the loop below
    // must match.
    qToLittleEndian<qint32>(height, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(24, p + 28);
    // Rows bottom up, blue-green-red, each padded to 4 bytes.
    for (int y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(rgb.constScanLine(height - 1 - y));
        uchar* row = p + 54 + size_t(y) * size_t(stride);
        for (int x = 0; x < width; ++x) {
            row[x * 3] = uchar(qBlue(source[x]));
            row[x * 3 + 1] = uchar(qGreen(source[x]));
            row[x * 3 + 2] = uchar(qRed(source[x]));
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write, on a full disk for instance, must not leave half a picture behind, so the
    // file is removed.
    if (file.write(data) != data.size()) {
        file.close();
        file.remove();
        return false;
    }
    return true;
}

bool CCatchScreenDlg::SaveAndUpload()
{
    const CRectTracker::Rect rect = m_tracker.m_rect.Normalised();
    if (!m_bSelection || m_tracker.m_rect.IsEmpty() || rect.IsEmpty())
        return false;
    const int transfer = m_host.nextTransferId ? m_host.nextTransferId() : 0;
    const QString folder = m_host.picturesFolder;
    // The result is not looked at: if the folder cannot be made, opening the file in SaveBitmap
    // fails and the user is told there.
    QDir().mkpath(folder);
    // The name keeps only what stays inside the folder.
    const QString path = QDir(folder).filePath(CatchScreenRules::PictureFileName(m_host.displayName, m_host.userId, transfer));
    // This also fills the clipboard, before the file is written, so the picture can be pasted even
    // when saving fails.
    const QImage picture = CopyScreenRect(rect, true);
    if (picture.isNull())
        return false;
    if (!SaveBitmap(picture, path)) {
        if (m_host.message)
            m_host.message(g_PM_label_upload_failed + QStringLiteral("\n") + path);
        return false;
    }
    if (m_host.upload)
        m_host.upload(path);
    return true;
}

void CCatchScreenDlg::OnOk()
{
    // When nothing was saved the overlay stays open with its selection, so the user can try again
    // or cancel.
    if (SaveAndUpload())
        accept();
}

void CCatchScreenDlg::ShowButtons(bool show)
{
    m_pOk->setVisible(show);
    m_pCancel->setVisible(show);
}

void CCatchScreenDlg::UpdateHint(QPoint point)
{
    // During a drag the pointer may leave the window, and a pixel can be read only inside the
    // picture. The inner max keeps the upper bound from falling below 0 when the picture is empty.
    const QPoint inside(std::clamp(point.x(), 0, std::max(0, m_nScreenWidth - 1)),
        std::clamp(point.y(), 0, std::max(0, m_nScreenHeight - 1)));
    const QRgb colour = m_frozen.isNull() ? 0 : m_frozen.pixel(inside);
    m_lastColour = CatchScreenRules::ColourTriple(colour);
    m_pHint->setPlainText(CatchScreenRules::HintText(State(), colour));
}

void CCatchScreenDlg::DropSelection()
{
    ShowButtons(false);
    m_bDragging = false;
    m_bSelection = false;
    // Only resets the state; repainting is left to the caller.
    m_tracker.m_rect = {-1, -1, -1, -1};
}

void CCatchScreenDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_frozen);
    if (m_bSelection)
        m_tracker.Draw(painter);
    // Drawn last, so the box with the coordinates lies over both the picture and the selection's
    // frame.
    if (m_bButtonDown && m_bSelection)
        DrawSelectionBox(painter, m_cursor);
}

void CCatchScreenDlg::DrawSelectionBox(QPainter& painter, QPoint cursor) const
{
    const QStringList lines = CatchScreenRules::SelectionBoxLines(m_tracker.m_rect, cursor);
    const QFontMetrics metrics(font());
    const int lineHeight = metrics.height() + metrics.leading();
    int width = metrics.horizontalAdvance(g_CatchScreen_Top);
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    width += 8;
    const int height = lineHeight * 6;
    // The box starts above and to the right of the cursor, 3 pixels away.
    QRect box(cursor.x() + 3, cursor.y() - 3 - height, width, height);
    // Flips to the left of the cursor. With x 1900, width 100 and a screen of 1920, the box would
    // start at 1903 and end beyond the edge; moved by 106 it starts at 1797 and ends short of the
    // cursor.
    if (box.right() >= m_nScreenWidth)
        box.translate(-(width + 6), 0);
    // Flips below the cursor in the same way: y 50 and height 90 give a top of -43, and adding 96
    // puts it at 53.
    if (box.top() < 1)
        box.translate(0, height + 6);
    painter.save();
    painter.setPen(Qt::white);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QRect(box.left(), box.top() + i * lineHeight, width, lineHeight), Qt::AlignCenter, lines[i]);
    painter.restore();
}

void CCatchScreenDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    m_cursor = point;
    // With a selection present, a press on it or its handles adjusts it, and a press elsewhere
    // changes nothing. A new rectangle can begin only after the old one was dropped.
    const CRectTracker::Hit hit = m_bSelection ? m_tracker.HitTest(point) : CRectTracker::hitNothing;
    if (hit != CRectTracker::hitNothing) {
        m_bButtonDown = true;
        ShowButtons(false);
        m_tracker.BeginTrack(hit, point);
    } else if (!m_bSelection) {
        m_start = point;
        m_bDragging = true;
        m_bSelection = true;
        // Starts at 4 by 4 pixels, so a click at (100, 100) without any movement already has a
        // rectangle up to (104, 104).
        m_tracker.m_rect = {point.x(), point.y(), point.x() + 4, point.y() + 4};
        m_bButtonDown = true;
        UpdateHint(point);
    }
    update();
}

void CCatchScreenDlg::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    m_cursor = point;
    if (m_bDragging) {
        // Worked out from the fixed starting point on each move, not from the previous rectangle,
        // so the user can cross over the start in any direction.
        m_tracker.m_rect = CatchScreenRules::SelectionFromDrag(m_start, point);
        update();
    } else if (m_tracker.IsTracking()) {
        m_tracker.TrackTo(point);
        update();
    }
    // While a button is held the moves come to this window even over the hint, whose own handler
    // then does not see them, so the jump is made from here too.
    if (m_pHint->geometry().contains(point))
        m_pHint->Jump(m_nScreenWidth);
    if (point.x() >= 0 && point.y() >= 0 && point.x() < m_frozen.width() && point.y() < m_frozen.height()) {
        const QRgb colour = m_frozen.pixel(point);
        // The text is set again only when the colour differs, which spares a new layout on each
        // move across an even area.
        if (CatchScreenRules::ColourTriple(colour) != m_lastColour) {
            m_lastColour = CatchScreenRules::ColourTriple(colour);
            m_pHint->setPlainText(CatchScreenRules::MoveText(State(), colour));
        }
    }
}

void CCatchScreenDlg::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // The right button acts on release: the first time it drops the selection, and with none left
    // it closes the overlay.
    if (event->button() == Qt::RightButton) {
        if (!m_bSelection) {
            reject();
            return;
        }
        DropSelection();
        UpdateHint(point);
        update();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_tracker.IsTracking())
        m_tracker.EndTrack();
    // Cleared before UpdateHint, which asks State() and would otherwise still show the text for
    // dragging.
    m_bButtonDown = false;
    m_bDragging = false;
    UpdateHint(point);
    if (m_bSelection) {
        CRectTracker::Rect ok, cancel;
        // Placed anew on each left release, since the rectangle may have been moved or resized
        // since the last one.
        CatchScreenRules::PlaceButtons(m_tracker.m_rect.Normalised(), m_nScreenWidth, m_nScreenHeight, &ok, &cancel);
        m_pOk->setGeometry(ToQRect(ok));
        m_pCancel->setGeometry(ToQRect(cancel));
        ShowButtons(true);
    }
    update();
}

void CCatchScreenDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first click of the pair has already passed through press and release, so the selection
    // exists by now. A double click on an edge or outside saves nothing.
    if (event->button() == Qt::LeftButton && m_bSelection
        && m_tracker.HitTest(event->position().toPoint()) == CRectTracker::hitMiddle && SaveAndUpload())
        accept();
}

void CCatchScreenDlg::keyPressEvent(QKeyEvent* event)
{
    // Handled here because QDialog would close at once on Esc, even with a selection that should
    // only be dropped.
    if (event->key() == Qt::Key_Escape) {
        if (!m_bSelection) {
            reject();
            return;
        }
        DropSelection();
        update();
        return;
    }
    // Enter does nothing: only OK or a double click saves.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}
