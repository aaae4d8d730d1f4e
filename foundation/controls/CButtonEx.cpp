/*
 * Implements a push button that draws itself from stored state. Setters change colours, images,
 * alignment or mode and schedule an update; mouse, focus and enable events maintain the hover
 * flag; paintEvent then reads it all and paints in layers: frame, face or parent background, edge,
 * image, caption, focus mark. A click ends in OnClicked, which picks one action: toggle the check,
 * open the menu or open the link. IsPressedLook merges press, check and open menu into the one
 * state the painting code asks for.
 */
#include "CButtonEx.h"

#include "BitmapResources.h"

#include "DrawingUtilities.h"
#include "SkinKit.h"
#include "SystemColors.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QUrl>

#include <algorithm>

namespace {

QColor Sys(int index) { return ColorrefToQColor(GetSysColor(index)); }

// Measuring and drawing the caption must use the same flags, or the wrapped text would not fit the
// rectangle computed for it.
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextWordWrap;

} // namespace

CButtonEx::CButtonEx(QWidget* parent)
    : QPushButton(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and mouseMoveEvent could
    // not start the hover.
    setMouseTracking(true);
    // No repaint is asked for, as the button is not on screen yet.
    ResetColors(false);
    // Connected first, so the click action runs before the parent's handler.
    connect(this, &QPushButton::clicked, this, &CButtonEx::OnClicked);
}

CButtonEx::~CButtonEx() = default;

void CButtonEx::PreSubclassWindow(int style)
{
    m_nTypeStyle = style & 0x0F;
    // This tests a single bit, so BS_CHECKBOX (2) and BS_AUTOCHECKBOX (3) both match while
    // BS_DEFPUSHBUTTON (1) does not.
    if (style & BS_CHECKBOX)
        m_bIsCheckBox = true;
    // Being the default button is kept as a separate flag, and the stored type becomes the plain
    // push button. GetButtonType therefore gives 0 for a style of 1.
    if (m_nTypeStyle == BS_DEFPUSHBUTTON) {
        m_bIsDefault = true;
        m_nTypeStyle = BS_PUSHBUTTON;
    }
    update();
}

int CButtonEx::SetColor(int index, COLORREF color, bool repaint)
{
    if (index < 0 || index >= BTNST_MAX_COLORS)
        return BTNST_INVALIDINDEX;
    m_crColors[static_cast<size_t>(index)] = color;
    Repaint(repaint);
    return BTNST_OK;
}

int CButtonEx::GetColor(int index, COLORREF* color) const
{
    if (index < 0 || index >= BTNST_MAX_COLORS)
        return BTNST_INVALIDINDEX;
    // A null pointer is accepted and merely checks the index.
    if (color)
        *color = m_crColors[static_cast<size_t>(index)];
    return BTNST_OK;
}

// Lightens or darkens one colour without changing the differences between its channels. With (200,
// 100, 50), an offset of 80 is cut to 55 and gives (255, 155, 105); an offset of -80 is cut to -50
// and gives (150, 50, 0).
int CButtonEx::ShiftColor(int index, int offset, bool repaint)
{
    if (index < 0 || index >= BTNST_MAX_COLORS)
        return BTNST_INVALIDINDEX;
    if (offset < -255 || offset > 255)
        return BTNST_BADPARAM;
    COLORREF color = m_crColors[static_cast<size_t>(index)];
    int r = GetRValue(color);
    int g = GetGValue(color);
    int b = GetBValue(color);
    // All three channels move by the same amount, stopping at the first one
    // that would leave the range.
    if (offset > 0)
        offset = std::min(offset, 255 - std::max({r, g, b}));
    else
        offset = std::max(offset, -std::min({r, g, b}));
    m_crColors[static_cast<size_t>(index)] = RGB(r + offset, g + offset, b + offset);
    Repaint(repaint);
    return BTNST_OK;
}

int CButtonEx::ResetColors(bool repaint)
{
    // Relies on the order of ColorIndex: even indexes are backgrounds and odd ones text colours. A
    // new index has to keep that alternation.
    for (int i = 0; i < BTNST_MAX_COLORS; ++i)
        m_crColors[static_cast<size_t>(i)] = GetSysColor(i % 2 == 0 ? COLOR_BTNFACE : COLOR_BTNTEXT);
    Repaint(repaint);
    return BTNST_OK;
}

int CButtonEx::SetFlatLook(bool flat, bool repaint)
{
    m_bIsFlat = flat;
    Repaint(repaint);
    return BTNST_OK;
}

int CButtonEx::SetImageAlignment(int alignment, bool repaint)
{
    if (alignment < 0 || alignment > ST_ALIGN_HORIZ_RIGHT)
        return BTNST_INVALIDALIGN;
    m_byAlign = alignment;
    Repaint(repaint);
    return BTNST_OK;
}

int CButtonEx::SetFlatBorder(bool draw, bool repaint)
{
    m_bDrawBorder = draw;
    Repaint(repaint);
    return BTNST_OK;
}

int CButtonEx::SetFocusRectWhenFlat(bool draw, bool repaint)
{
    m_bDrawFlatFocus = draw;
    Repaint(repaint);
    return BTNST_OK;
}

int CButtonEx::SetHoverAlways(bool always)
{
    m_bAlwaysTrack = always;
    return BTNST_OK;
}

// Takes any nonzero state as checked. Outside check-box mode the call changes nothing and still
// returns BTNST_OK.
int CButtonEx::SetChecked(int state, bool repaint)
{
    if (m_bIsCheckBox) {
        m_nCheck = state != 0 ? 1 : 0;
        Repaint(repaint);
    }
    return BTNST_OK;
}

int CButtonEx::SetCheck(int check)
{
    if (m_bIsCheckBox) {
        // The check state has two values only, so an indeterminate request is stored as checked.
        // Unlike in SetChecked, other nonzero values count as unchecked.
        m_nCheck = (check == BST_CHECKED || check == BST_INDETERMINATE) ? 1 : 0;
        update();
    }
    return 0;
}

// Moves only the default flag; the type reported by GetButtonType stays, and types other than
// these two leave the flag as it was.
void CButtonEx::SetButtonStyle(int type)
{
    if ((type & 0x0F) == BS_DEFPUSHBUTTON)
        m_bIsDefault = true;
    else if ((type & 0x0F) == BS_PUSHBUTTON)
        m_bIsDefault = false;
    update();
}

QImage CButtonEx::GreyImage(const QImage& image)
{
    // ARGB32 is not premultiplied, so the channels read below are the true colours even in
    // half-transparent pixels.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            QRgb pixel = line[x];
            // Black stays black under the weights, so the pixel can be left alone.
            if ((pixel & 0x00FFFFFFu) == 0)
                continue;
            // For (200, 100, 50) this is 59.8 + 58.7 + 5.7 = 124.2, cut to 124. Alpha is carried
            // over, so the icon keeps its shape.
            int value = static_cast<int>(qRed(pixel) * 0.299 + qGreen(pixel) * 0.587 + qBlue(pixel) * 0.114);
            line[x] = qRgba(value, value, value, qAlpha(pixel));
        }
    }
    return grey;
}

// Drops icons and bitmaps together. Both image setters start with this, so a button holds at most
// one of the two kinds and a failed call leaves it without an image.
void CButtonEx::FreeImages()
{
    m_icons = {};
    m_bitmaps = {};
}

int CButtonEx::SetImageIconHandles(const QPixmap& active, const QPixmap& idle, bool greyIdle)
{
    FreeImages();
    if (active.isNull()) {
        update();
        return BTNST_INVALIDRESOURCE;
    }
    m_icons[0] = {active, active.width(), active.height()};
    // The grey copy takes precedence: an idle pixmap passed along with greyIdle is ignored. With
    // neither, slot 1 stays null and DrawImage shows the active icon in every state.
    if (greyIdle) {
        QPixmap grey = QPixmap::fromImage(GreyImage(active.toImage()));
        m_icons[1] = {grey, grey.width(), grey.height()};
    } else if (!idle.isNull()) {
        m_icons[1] = {idle, idle.width(), idle.height()};
    }
    update();
    return BTNST_OK;
}

int CButtonEx::SetImageIcons(int activeId, int idleId)
{
    const QPixmap active = LoadBitmapResource(activeId);
    const bool greyIdle = idleId == kGreyIdleIcon;
    const QPixmap idle = greyIdle || idleId == 0 ? QPixmap() : LoadBitmapResource(idleId);
    // A missing idle resource must be caught here, because SetImageIconHandles reads a null idle
    // pixmap as "none wanted". A missing active one is left for it to report.
    if (!greyIdle && idleId != 0 && idle.isNull()) {
        FreeImages();
        update();
        return BTNST_INVALIDRESOURCE;
    }
    return SetImageIconHandles(active, idle, greyIdle);
}

int CButtonEx::SetImageBitmaps(int activeId, COLORREF activeTransparent, int idleId, COLORREF idleTransparent)
{
    const QImage active = LoadBitmapResource(activeId).toImage();
    const QImage idle = idleId == 0 ? QImage() : LoadBitmapResource(idleId).toImage();
    // Tells an unknown idle id apart from id 0, which also yields a null image but is allowed.
    if (idleId != 0 && idle.isNull()) {
        FreeImages();
        update();
        return BTNST_INVALIDRESOURCE;
    }
    return SetImageBitmapHandles(active, activeTransparent, idle, idleTransparent);
}

int CButtonEx::SetImageBitmapHandles(const QImage& active, COLORREF activeTransparent, const QImage& idle,
                                     COLORREF idleTransparent)
{
    FreeImages();
    // Builds a pixmap in which every pixel of the key colour is fully transparent.
    auto masked = [](const QImage& image, COLORREF transparent) {
        QImage result = image.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = qRgb(GetRValue(transparent), GetGValue(transparent), GetBValue(transparent));
        for (int y = 0; y < result.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (int x = 0; x < result.width(); ++x) {
                // qRgb sets alpha to 255, so the pixel's own alpha is forced to 255 as well and
                // only the colour is compared. The match is exact: a shade one step off the key
                // stays visible.
                if ((line[x] | 0xFF000000u) == key)
                    line[x] = 0;
            }
        }
        return QPixmap::fromImage(result);
    };
    if (active.isNull()) {
        update();
        return BTNST_INVALIDRESOURCE;
    }
    QPixmap activePixmap = masked(active, activeTransparent);
    if (activePixmap.isNull()) {
        update();
        return BTNST_FAILEDMASK;
    }
    m_bitmaps[0] = {activePixmap, active.width(), active.height()};
    if (!idle.isNull())
        m_bitmaps[1] = {masked(idle, idleTransparent), idle.width(), idle.height()};
    update();
    return BTNST_OK;
}

int CButtonEx::SetHoverCursor(const QCursor* cursor, bool repaint)
{
    // The old cursor goes first, so passing null returns the button to the cursor it inherits.
    m_hCursor.reset();
    unsetCursor();
    if (cursor) {
        m_hCursor = *cursor;
        setCursor(*cursor);
    }
    Repaint(repaint);
    return BTNST_OK;
}

// Takes ownership of the menu and destroys the previous one; a null menu detaches. The owner is
// only watched through a QPointer, which turns null when that object is destroyed.
int CButtonEx::AttachMenu(std::unique_ptr<QMenu> menu, HWND owner, bool repaint)
{
    m_hMenu.reset();
    m_hParentWndMenu = nullptr;
    m_bMenuDisplayed = false;
    if (menu) {
        m_hMenu = std::move(menu);
        m_hParentWndMenu = owner;
    }
    Repaint(repaint);
    return BTNST_OK;
}

int CButtonEx::SetLinkUrl(const QString& url)
{
    // Keeps one place of the capacity free, so at most 259 characters are stored; a longer address
    // is cut without an error code.
    m_szURL = url.left(kUrlCapacity - 1);
    return BTNST_OK;
}

int CButtonEx::SetTipText(const QString& text, bool activate)
{
    // Empty text leaves the present tip and its state untouched; EnableTip(false) is the way to
    // hide a tip.
    if (text.isEmpty())
        return BTNST_OK;
    m_tipText = text;
    return EnableTip(activate);
}

int CButtonEx::EnableTip(bool enable)
{
    m_tipActive = enable;
    // Qt shows no tip for an empty string. The text itself stays in m_tipText, so the tip can be
    // switched on again later.
    setToolTip(enable ? m_tipText : QString());
    return BTNST_OK;
}

int CButtonEx::UseParentBackground(bool repaint)
{
    m_bDrawTransparent = true;
    // An empty pixmap makes the next paintEvent capture the parent again.
    m_parentBackground = QPixmap();
    Repaint(repaint);
    return BTNST_OK;
}

bool CButtonEx::OpenLinkUrl(const QString& url)
{
    // QUrl stores the scheme in lower case, so the comparison below also accepts an address
    // written with HTTP. An address without a scheme is refused.
    QUrl address(url);
    // Only web addresses leave the program; anything else could start a local
    // handler.
    if (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https"))
        return false;
    return QDesktopServices::openUrl(address);
}

void CButtonEx::OnClicked()
{
    setFocus(Qt::MouseFocusReason);
    // The order decides when several actions are set up: check-box mode wins over the menu, and
    // the menu over the link.
    if (m_bIsCheckBox) {
        m_nCheck = m_nCheck ? 0 : 1;
        update();
        return;
    }
    if (m_hMenu) {
        m_bMenuDisplayed = true;
        // Paints at once instead of scheduling, so the pressed look is on screen before the menu
        // takes over. The flag has to be set first, because IsPressedLook reads it.
        repaint();
        QPoint bottomLeft = mapToGlobal(QPoint(0, height()));
        // Events run while the menu is open and may delete this button. The guard turns null then,
        // and no member may be touched after that.
        QPointer<CButtonEx> self(this);
        QWidget* ownerWidget = qobject_cast<QWidget*>(m_hParentWndMenu.data());
        int command = dsTrackPopupMenu(m_hMenu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                       bottomLeft.x(), bottomLeft.y(), ownerWidget);
        if (!self)
            return;
        m_bMenuDisplayed = false;
        repaint();
        // 0 means the menu closed without a choice. The owner is tested again because it may have
        // been destroyed meanwhile. The low word carries the command id and the high word stays 0.
        if (command != 0 && m_hParentWndMenu)
            PostMessage(m_hParentWndMenu, WM_COMMAND, static_cast<WPARAM>(command & 0xFFFF), 0);
        return;
    }
    if (!m_szURL.isEmpty())
        OpenLinkUrl(m_szURL);
}

void CButtonEx::BeginHover()
{
    if (m_bMouseOnButton)
        return;
    // With permanent tracking off, hover starts only while one of the program's windows is active.
    if (!m_bAlwaysTrack && !QApplication::activeWindow())
        return;
    m_bMouseOnButton = true;
    update();
}

// Clears the hover state of a flat button. It may be called repeatedly, as a repaint is scheduled
// only when the state really changes.
void CButtonEx::EndHover()
{
    if (m_bIsFlat && m_bMouseOnButton) {
        m_bMouseOnButton = false;
        update();
    }
}

void CButtonEx::mouseMoveEvent(QMouseEvent* event)
{
    QPushButton::mouseMoveEvent(event);
    if (!m_bIsFlat)
        return;
    // With the left button held, hover can end but not begin. Press on the button, drag off and
    // back: hover ends outside and returns only with a move or enter after the release.
    if ((event->buttons() & Qt::LeftButton) && !m_bMouseOnButton)
        return;
    if (rect().contains(event->position().toPoint()))
        BeginHover();
    else
        EndHover();
}

void CButtonEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click counts as a second press.
    mousePressEvent(event);
}

void CButtonEx::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    // The same rule as for moves: entering with the left button down starts no hover.
    if (m_bIsFlat && !(QApplication::mouseButtons() & Qt::LeftButton))
        BeginHover();
}

void CButtonEx::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    EndHover();
}

void CButtonEx::focusOutEvent(QFocusEvent* event)
{
    // Qt moves the focus away from a widget being disabled before it reports
    // the change; remember that it was ours so the change can place it.
    if (!isEnabled())
        m_bLostFocusWhenDisabled = true;
    QPushButton::focusOutEvent(event);
    EndHover();
}

// Walks Qt's circular focus chain from this button until it comes back to it. Asking
// isVisibleTo(parent) instead of isVisible lets the search work while the dialog itself is still
// hidden.
QWidget* CButtonEx::NextTabStopOfParent() const
{
    QWidget* parent = parentWidget();
    if (!parent)
        return nullptr;
    // The focus chain in tab order, wrapping around, as the dialog's next tab item.
    for (QWidget* next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain()) {
        if (parent->isAncestorOf(next) && next->isEnabled() && next->isVisibleTo(parent) &&
            (next->focusPolicy() & Qt::TabFocus))
            return next;
    }
    return nullptr;
}

void CButtonEx::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // By now hasFocus may already be false, so the note left by focusOutEvent counts too. It
        // is cleared at once, or a later disabling would move a focus this button never had.
        const bool hadFocus = hasFocus() || m_bLostFocusWhenDisabled;
        m_bLostFocusWhenDisabled = false;
        if (hadFocus) {
            if (QWidget* next = NextTabStopOfParent())
                next->setFocus(Qt::TabFocusReason);
            else if (parentWidget())
                parentWidget()->setFocus(Qt::OtherFocusReason);
        }
        EndHover();
    } else if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        EndHover();
    } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // The captured background shows the old colours after such a change, so the next paint
        // takes a new one.
        m_parentBackground = QPixmap();
    }
}

bool CButtonEx::IsPressedLook() const
{
    // A checked box keeps the pressed look after the mouse is released; its menu state plays no
    // part.
    if (m_bIsCheckBox)
        return isDown() || m_nCheck == 1;
    return isDown() || (m_hMenu && m_bMenuDisplayed);
}

// Picks the background by priority: hover or press first, then focus, then the resting colour.
// Overrides can replace the fill, and paintEvent ignores the returned value.
int CButtonEx::PaintFace(QPainter& painter, const QRect& rect)
{
    COLORREF face = m_crColors[BTNST_COLOR_BK_OUT];
    if (m_bMouseOnButton || IsPressedLook())
        face = m_crColors[BTNST_COLOR_BK_IN];
    else if (hasFocus())
        face = m_crColors[BTNST_COLOR_BK_FOCUS];
    painter.fillRect(rect, ColorrefToQColor(face));
    return 0;
}

// Swapping the two colours turns the raised edge into a sunken one.
int CButtonEx::PaintEdge(QPainter& painter, const QRect& rect)
{
    if (IsPressedLook())
        Draw3dRect(painter, rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    else
        Draw3dRect(painter, rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    return 0;
}

void CButtonEx::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool pressed = IsPressedLook();
    const bool focused = hasFocus();
    const bool disabled = !isEnabled();
    const bool hovered = m_bMouseOnButton;
    QRect item = rect();

    if (!m_bIsFlat && (focused || m_bIsDefault)) {
        Draw3dRect(painter, item, RGB(0, 0, 0), RGB(0, 0, 0));
        // Makes room for the one-pixel black frame, so an 80 by 25 button leaves 78 by 23 for the
        // face and edge.
        item.adjust(1, 1, -1, -1);
    }
    const QRect focusBase = item;

    if (m_bDrawTransparent) {
        if (m_parentBackground.isNull() && parentWidget()) {
            // Only the parent's own background: its children, this button
            // included, are not part of the capture.
            m_parentBackground = QPixmap(size());
            // A new pixmap has undefined contents, so it is cleared before the parent draws into
            // it.
            m_parentBackground.fill(Qt::transparent);
            // geometry() is in the parent's coordinates, so it selects just the area beneath this
            // button.
            parentWidget()->render(&m_parentBackground, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
        }
        painter.drawPixmap(0, 0, m_parentBackground);
    } else {
        PaintFace(painter, item);
    }

    if (pressed) {
        if (!m_bIsFlat)
            Draw3dRect(painter, item, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        else if (m_bDrawBorder)
            PaintEdge(painter, item);
    } else if (!m_bIsFlat) {
        const int l = item.left();
        const int t = item.top();
        // r and b lie one past the last column and row, unlike QRect::right() and bottom(). For an
        // 80 by 25 item at (0, 0) they are 80 and 25, so the outer line runs at 79 and 24 and the
        // inner one at 78 and 23.
        const int r = item.left() + item.width();
        const int b = item.top() + item.height();
        DrawLineTo(painter, {l, b - 1}, {l, t}, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawLineTo(painter, {l, t}, {r, t}, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawLineTo(painter, {l + 1, b - 1}, {l + 1, t + 1}, GetSysColor(COLOR_3DLIGHT));
        DrawLineTo(painter, {l + 1, t + 1}, {r, t + 1}, GetSysColor(COLOR_3DLIGHT));
        DrawLineTo(painter, {l, b - 1}, {r - 1, b - 1}, GetSysColor(COLOR_3DDKSHADOW));
        DrawLineTo(painter, {r - 1, b - 1}, {r - 1, t - 1}, GetSysColor(COLOR_3DDKSHADOW));
        DrawLineTo(painter, {l + 1, b - 2}, {r - 2, b - 2}, GetSysColor(COLOR_BTNSHADOW));
        DrawLineTo(painter, {r - 2, b - 2}, {r - 2, t}, GetSysColor(COLOR_BTNSHADOW));
    } else if (hovered && m_bDrawBorder) {
        PaintEdge(painter, item);
    }

    QRect caption = rect();
    const QString text = this->text();
    // Must come before the text, because it shrinks caption to the space the image leaves.
    DrawImage(painter, rect(), caption, pressed, hovered, disabled, !text.isEmpty());

    if (!text.isEmpty()) {
        // Check boxes are left out, as their text would otherwise stay shifted for as long as they
        // are checked.
        if (pressed && !m_bIsCheckBox)
            caption.translate(1, 1);
        painter.setFont(font());
        QRect measured = painter.boundingRect(caption, kTextFlags, text);
        // Centres the measured block in the caption area. With an area starting at 19 and 61 wide
        // and text 41 wide, the text starts at 19 + 10 = 29.
        measured.translate((caption.width() - measured.width()) / 2 - (measured.left() - caption.left()),
                           (caption.height() - measured.height()) / 2 - (measured.top() - caption.top()));
        // A light copy one pixel down and right lies under the darker text, which gives the
        // engraved look. The order matters, since the second drawing covers the first.
        if (disabled) {
            painter.setPen(Sys(COLOR_BTNHIGHLIGHT));
            painter.drawText(measured.translated(1, 1), kTextFlags, text);
            painter.setPen(Sys(COLOR_BTNSHADOW));
            painter.drawText(measured, kTextFlags, text);
        } else {
            COLORREF color = (hovered || pressed) ? m_crColors[BTNST_COLOR_FG_IN] : m_crColors[BTNST_COLOR_FG_OUT];
            painter.setPen(ColorrefToQColor(color));
            painter.drawText(measured, kTextFlags, text);
        }
    }

    if (focused && (!m_bIsFlat || m_bDrawFlatFocus)) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Measured from the area inside the black frame, so the mark keeps its distance from the
        // edge whether or not that frame is drawn.
        option.rect = focusBase.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

// Places the image and takes its space out of captionRect, which the caller then uses for the
// text.
void CButtonEx::DrawImage(QPainter& painter, const QRect& itemRect, QRect& captionRect, bool pressed, bool hovered,
                          bool disabled, bool hasCaption)
{
    // Slot 0 is the active image and slot 1 the idle one; slot 0 also stands in when there is no
    // idle image. A check box switches by its pressed look alone, so hovering does not make it
    // look checked.
    auto pick = [&](const std::array<Image, 2>& images) -> const Image* {
        if (images[0].pixmap.isNull())
            return nullptr;
        bool active = m_bIsCheckBox ? pressed : (pressed || hovered);
        if (active || images[1].pixmap.isNull())
            return &images[0];
        return &images[1];
    };

    for (const std::array<Image, 2>* images : {&m_icons, &m_bitmaps}) {
        const Image* image = pick(*images);
        if (!image)
            continue;
        const int w = image->width;
        const int h = image->height;
        QRect place = itemRect;
        switch (m_byAlign) {
        case ST_ALIGN_HORIZ:
            if (hasCaption) {
                place.setLeft(place.left() + 3);
                // With a 16-pixel image in an 80-pixel button the image starts at 3 and the
                // caption at 19.
                captionRect.setLeft(captionRect.left() + w + 3);
            } else {
                place.setLeft(place.left() + (place.width() - w) / 2);
            }
            place.setTop(place.top() + (place.height() - h) / 2);
            break;
        case ST_ALIGN_VERT:
            place.setLeft(place.left() + (place.width() - w) / 2);
            if (hasCaption) {
                place.setTop(3);
                captionRect.setTop(captionRect.top() + h);
            } else {
                place.setTop(place.top() + (place.height() - h) / 2);
            }
            break;
        default:
            if (hasCaption) {
                // The right edge is set first because it is computed from the full width. For 80
                // pixels and a 16-pixel image the caption ends at 60 and the image starts at 61;
                // moving the left edge first would give 57.
                captionRect.setRight(captionRect.width() - w - 3 - 1);
                captionRect.setLeft(3);
                place.setLeft(itemRect.left() + itemRect.width() - w - 3);
                place.setTop(place.top() + (place.height() - h) / 2);
            } else {
                place.setLeft(place.left() + (place.width() - w) / 2);
            }
            break;
        }
        QPoint at = place.topLeft();
        // Moves along with the caption, so image and text shift as one when pressed.
        if (pressed && !m_bIsCheckBox)
            at += QPoint(1, 1);
        QPixmap pixmap = image->pixmap;
        if (disabled && m_bDrawDisabledBitmap) {
            QStyleOption option;
            option.initFrom(this);
            pixmap = style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
        }
        painter.drawPixmap(at, pixmap);
    }
}
