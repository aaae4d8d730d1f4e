/*
 * Gives a widget its skin look through a helper object that is a child of the widget and filters
 * its events. Of finds or creates the helper, Apply records kind and style, and SetItem stores the
 * draw item values. What happens next depends on the kind's paint mode: backgrounds, buttons and
 * checks are painted in eventFilter, while labels and style-sheet kinds are set up in Apply and
 * drawn by Qt. Painted kinds look their style up again at each paint, but fonts, palettes and
 * style sheets change only when Apply runs again.
 */
#include "SkinWindow.h"

#include "ColorContrast.h"
#include "SkinStore.h"
#include "TextElision.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// How the kit draws a kind: by painting it itself, through the widget's
// palette, or through a style sheet made from the style's colours.
enum class PaintMode { Background, Button, Check, Label, Sheet };

// The sheet is null for every mode but Sheet, and ApplyStyleSheet must only be reached for that
// mode.
struct KindLook {
    int kind;
    PaintMode mode;
    const char* sheet; // for PaintMode::Sheet; %name% marks a style value
};

// The numbers are the SKIN_ constants of SkinKit.h. A kind needs a row here to get a look and a
// default style in the skin's "kinds" to be known to the store; the two lists are kept separately.
constexpr KindLook kKindLooks[] = {
    {100, PaintMode::Background, nullptr},
    {101, PaintMode::Background, nullptr},
    {102, PaintMode::Background, nullptr},
    {103, PaintMode::Button, nullptr},
    {104, PaintMode::Check, nullptr},
    {105, PaintMode::Check, nullptr},
    {106, PaintMode::Label, nullptr},
    {107, PaintMode::Sheet,
     "QLineEdit, QTextEdit, QPlainTextEdit { background: %background%; color: %text%; border: 1px solid %border%;"
     " border-radius: %radius%px; selection-background-color: %selection%; selection-color: %selectionText%; }"},
    {108, PaintMode::Sheet,
     "QComboBox { background: %background%; color: %text%; border: 1px solid %border%; border-radius: %radius%px; padding: 1px 4px; }"
     " QComboBox QAbstractItemView { background: %background%; color: %text%; selection-background-color: %selection%;"
     " selection-color: %selectionText%; }"},
    {109, PaintMode::Sheet,
     "QAbstractItemView { background: %background%; color: %text%; border: 1px solid %border%; gridline-color: %border%;"
     " selection-background-color: %selection%; selection-color: %selectionText%; }"
     " QHeaderView::section { background: %hover%; color: %text%; border: none; border-right: 1px solid %border%;"
     " border-bottom: 1px solid %border%; padding: 2px 4px; }"},
    {110, PaintMode::Sheet,
     "QComboBox, QListView { background: %background%; color: %text%; border: 1px solid %border%; border-radius: %radius%px; }"
     " QComboBox QAbstractItemView, QListView { selection-background-color: %selection%; selection-color: %selectionText%; }"},
    {111, PaintMode::Sheet,
     "QHeaderView::section { background: %background%; color: %text%; border: none; border-right: 1px solid %border%;"
     " border-bottom: 1px solid %border%; padding: 2px 4px; }"},
    {112, PaintMode::Sheet,
     "QProgressBar { background: %background%; color: %text%; border: 1px solid %border%; border-radius: %radius%px; text-align: center; }"
     " QProgressBar::chunk { background: %selection%; border-radius: %radius%px; }"},
    {113, PaintMode::Sheet,
     "QGroupBox { color: %text%; border: 1px solid %border%; border-radius: %radius%px; margin-top: 8px; }"
     " QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }"},
    {114, PaintMode::Sheet,
     "QTabBar::tab { background: %background%; color: %text%; border: 1px solid %border%; padding: 3px 10px; }"
     " QTabBar::tab:selected { background: %selection%; color: %selectionText%; }"},
    {115, PaintMode::Sheet,
     "QSlider::groove:horizontal { height: 4px; background: %border%; border-radius: 2px; }"
     " QSlider::sub-page:horizontal { background: %selection%; border-radius: 2px; }"
     " QSlider::handle:horizontal { background: %background%; border: 1px solid %selection%; width: 12px; margin: -5px 0; border-radius: 6px; }"
     " QSlider::groove:vertical { width: 4px; background: %border%; border-radius: 2px; }"
     " QSlider::add-page:vertical { background: %selection%; border-radius: 2px; }"
     " QSlider::handle:vertical { background: %background%; border: 1px solid %selection%; height: 12px; margin: 0 -5px; border-radius: 6px; }"},
    {116, PaintMode::Sheet,
     "QAbstractSpinBox { background: %background%; color: %text%; border: 1px solid %border%; border-radius: %radius%px; }"
     " QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { background: %hover%; border: none; }"
     " QToolButton { background: %hover%; color: %text%; border: 1px solid %border%; border-radius: %radius%px; }"
     " QToolButton:pressed { background: %pressed%; }"},
};

// Returns null for 0, the kind of a window without a skin, so callers can pass m_kind unchecked
// and test the result.
const KindLook* LookOf(int kind)
{
    for (const KindLook& look : kKindLooks) {
        if (look.kind == kind)
            return &look;
    }
    return nullptr;
}

// Yields "#rrggbb", a form that style sheets accept.
QString CssColor(COLORREF color)
{
    return ColorrefToQColor(color).name();
}

// What shows through a button that fills nothing: the nearest skinned
// ancestor's fill, else the parent's window colour.
COLORREF Backdrop(const QWidget* window)
{
    // Ancestors that have no skin, or whose style fills nothing, are passed over, because what
    // lies behind them shows through in turn.
    for (const QWidget* parent = window->parentWidget(); parent; parent = parent->parentWidget()) {
        // Looks without creating: a paint must not attach helpers and event filters to ancestors
        // that were never skinned. The const_cast is there only because Of takes a mutable
        // pointer.
        const SkinWindow* skin = SkinWindow::Of(const_cast<QWidget*>(parent), false);
        const SkinStyle* style = skin && skin->Kind() ? SkinStore::Current().Style(skin->StyleName()) : nullptr;
        if (style && style->hasBackground)
            return style->background;
    }
    // A window without a parent falls back on its own palette.
    return QColorToColorref((window->parentWidget() ? window->parentWidget() : window)->palette().color(QPalette::Window));
}

// The style's text colour, unless it would vanish on what lies behind it (a
// style made for the dark bars on a light page): then the skin's body text,
// or black or white, whichever reads.
COLORREF ReadableOn(COLORREF text, COLORREF backdrop)
{
    // Contrast ratios from this value up count as readable, both for the style's colour and for
    // the body text tried after it.
    constexpr double kReadable = 4.5;
    if (ContrastRatio(text, backdrop) >= kReadable)
        return text;
    const SkinStyle* body = SkinStore::Current().Style(QStringLiteral("default"));
    if (body && ContrastRatio(body->text, backdrop) >= kReadable)
        return body->text;
    // The last resort has no threshold: the better of the two is taken, and black wins a tie.
    return ContrastRatio(RGB(0, 0, 0), backdrop) >= ContrastRatio(RGB(255, 255, 255), backdrop) ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

// Side of the check indicator in pixels; the text of a check box starts one padding to the right
// of it.
constexpr int kCheckSize = 16;
constexpr int kPadding = 4;
// Of finds the helper by this name and the constructor sets it, so both must use the same
// constant, or each call would create another helper.
const char* const kObjectName = "tessaly-skin-window";

} // namespace

// The window is the parent, so the helper is deleted with it and m_window needs no check
// elsewhere. The constructor installs the filter, so a second helper on one window would paint it
// twice; go through Of.
SkinWindow::SkinWindow(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    setObjectName(QLatin1String(kObjectName));
    window->installEventFilter(this);
}

SkinWindow* SkinWindow::Of(QWidget* window, bool create)
{
    if (!window)
        return nullptr;
    // Only direct children are searched. A recursive search on a dialog without a helper would
    // return the one belonging to some control inside it.
    auto* existing = window->findChild<SkinWindow*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
    if (existing || !create)
        return existing;
    return new SkinWindow(window);
}

// Looks the style up by name each time rather than keeping a pointer, since a newly loaded skin
// replaces the table that the pointer leads into.
const SkinStyle* SkinWindow::CurrentStyle() const
{
    return m_kind ? SkinStore::Current().Style(m_style) : nullptr;
}

// Kind and style are recorded before the look is checked, so they can be asked for even when the
// kind has no row in the table; such a window just gets no font, sheet or painting.
void SkinWindow::Apply(const SkinStore& store, int kind, const QString& style)
{
    m_kind = kind;
    // A style name the store does not know is replaced here, so m_style holds the name in use, not
    // the one asked for.
    m_style = store.Style(style) ? style : store.DefaultStyle(kind);
    const SkinStyle* look = store.Style(m_style);
    const KindLook* kindLook = LookOf(kind);
    if (!look || !kindLook)
        return;
    if (!look->font.isEmpty())
        m_window->setFont(store.Font(look->font));
    // With this attribute Qt repaints the widget when the mouse enters or leaves. PaintButton
    // reads the hover state only while painting, so without it the hover look would not follow the
    // mouse.
    m_window->setAttribute(Qt::WA_Hover, kindLook->mode == PaintMode::Button || kindLook->mode == PaintMode::Check);
    // A QLabel draws its own text, so it gets its colours through the palette. Other widgets of
    // this kind have their background painted in eventFilter.
    if (kindLook->mode == PaintMode::Label) {
        QPalette palette = m_window->palette();
        palette.setColor(QPalette::WindowText, ColorrefToQColor(look->text));
        palette.setColor(QPalette::Window, ColorrefToQColor(look->background));
        m_window->setPalette(palette);
        // A label over a painted parent stays transparent unless its style fills.
        if (qobject_cast<QLabel*>(m_window))
            m_window->setAutoFillBackground(look->hasBackground);
    }
    if (kindLook->mode == PaintMode::Sheet)
        ApplyStyleSheet(m_window, *look);
    m_window->update();
}

// Expects m_kind to be a Sheet kind already, as the table row is used without a check; Apply sets
// the kind first and calls this for that mode alone.
void SkinWindow::ApplyStyleSheet(QWidget* window, const SkinStyle& style)
{
    const KindLook* kindLook = LookOf(m_kind);
    QString sheet = QString::fromLatin1(kindLook->sheet);
    struct Value {
        const char* key;
        QString text;
    };
    const Value values[] = {
        {"%background%", CssColor(style.background)},
        {"%text%", CssColor(style.text)},
        {"%border%", CssColor(style.border)},
        {"%hover%", CssColor(style.hoverBackground)},
        {"%pressed%", CssColor(style.pressedBackground)},
        {"%selection%", CssColor(style.selection)},
        {"%selectionText%", CssColor(style.selectionText)},
        {"%radius%", QString::number(style.radius)},
    };
    // The closing percent sign is part of each key, so "%selection%" cannot match inside
    // "%selectionText%" and the order of replacement does not matter. With a radius of 4,
    // "border-radius: %radius%px" becomes "border-radius: 4px".
    for (const Value& value : values)
        sheet.replace(QLatin1String(value.key), value.text);
    window->setStyleSheet(sheet);
}

// The look must be found before m_kind is reset, or the style sheet would stay. The helper and its
// filter remain, but with kind 0 eventFilter lets each paint pass. The draw items are kept too, so
// a later Apply shows them again.
void SkinWindow::Remove()
{
    const KindLook* kindLook = LookOf(m_kind);
    if (kindLook && kindLook->mode == PaintMode::Sheet)
        m_window->setStyleSheet(QString());
    m_kind = 0;
    m_style.clear();
    m_window->update();
}

// Any name is stored, but one the skin does not define has no effect on text or image. No repaint
// is requested here, so after a change of image or status the caller has to ask for one.
void SkinWindow::SetItem(const SkinStore& store, const QString& item, const QString& value)
{
    m_items.insert(item, value);
    const SkinDrawItem* drawItem = store.DrawItem(item);
    if (drawItem && drawItem->type != SkinItemType::Image && drawItem->type != SkinItemType::Status) {
        // The control's own text follows what the skin shows, so Qt's size hints,
        // accessibility and the program's text queries agree with the screen.
        const QString shown = ShownText();
        if (auto* button = qobject_cast<QAbstractButton*>(m_window))
            button->setText(shown);
        else if (auto* label = qobject_cast<QLabel*>(m_window))
            label->setText(shown);
    }
}

// An empty value counts as not set: if the first item is empty and the second holds "Join", the
// result is "Join". Clearing an item therefore uncovers the next one in the skin's order.
QString SkinWindow::ShownText() const
{
    for (const SkinDrawItem* item : SkinStore::Current().TextItemsInOrder()) {
        const QString value = m_items.value(item->name);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

// Unlike text items, image items have no rank here: the first non-empty one in the order of
// m_items is taken. The name may carry a leading "#", which the store accepts.
QString SkinWindow::ShownImage(const SkinStyle& style) const
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        const SkinDrawItem* item = SkinStore::Current().DrawItem(it.key());
        if (item && item->type == SkinItemType::Image && !it.value().isEmpty())
            return it.value();
    }
    return style.image;
}

// Returning true ends the paint event here, so the widget's own painting is skipped; returning
// false lets it run, on top of anything drawn in this filter.
bool SkinWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || event->type() != QEvent::Paint || m_selfPaint)
        return false;
    const SkinStyle* style = CurrentStyle();
    const KindLook* kindLook = LookOf(m_kind);
    if (!style || !kindLook)
        return false;
    switch (kindLook->mode) {
    case PaintMode::Background:
        PaintBackground(m_window, *style);
        return false; // the window's own painting (children, custom drawing) follows
    case PaintMode::Button:
        // PaintButton and PaintCheck cast to QAbstractButton without a check, so this test has to
        // come first. Another widget given this kind paints itself.
        if (!qobject_cast<QAbstractButton*>(m_window))
            return false;
        PaintButton(m_window, *style);
        return true;
    case PaintMode::Check:
        if (!qobject_cast<QAbstractButton*>(m_window))
            return false;
        // A push-like check or radio button is drawn as a button, down while ticked.
        if (qobject_cast<QPushButton*>(m_window))
            PaintButton(m_window, *style);
        else
            PaintCheck(m_window, *style);
        return true;
    case PaintMode::Label:
        // A QLabel fills itself from the palette set in Apply, so only other widgets need their
        // background painted here.
        if (!qobject_cast<QLabel*>(m_window))
            PaintBackground(m_window, *style);
        return false;
    case PaintMode::Sheet:
        return false;
    }
    return false;
}

void SkinWindow::PaintBackground(QWidget* window, const SkinStyle& style)
{
    QPainter painter(window);
    const QRect rect = window->rect();
    if (style.hasBackground)
        painter.fillRect(rect, ColorrefToQColor(style.background));
    if (style.hasBorder) {
        painter.setPen(ColorrefToQColor(style.border));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the rectangle's width and height. For a 100
        // by 40 window the rectangle is cut to 99 by 39, so the right and bottom edges fall on the
        // last visible pixels.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

// Draws in layers, each over the one before: fill, border, image, then text. It replaces the
// button's own painting completely, so whatever is not drawn here does not appear.
void SkinWindow::PaintButton(QWidget* window, const SkinStyle& style)
{
    const SkinStore& store = SkinStore::Current();
    auto* button = static_cast<QAbstractButton*>(window);
    QPainter painter(window);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the border's centre line on pixel centres, so with antialiasing a
    // one-pixel line stays sharp and inside the widget.
    const QRectF rect = QRectF(window->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool enabled = button->isEnabled();
    const bool hover = enabled && button->underMouse();
    const QString status = m_items.value(QStringLiteral("button.status"));
    const SkinDrawItem* statusItem = store.DrawItem(QStringLiteral("button.status"));
    // The skin decides which status values look pressed, so a button can be shown held down
    // without being checkable.
    const bool pressedStatus = statusItem && statusItem->pressedValues.contains(status);
    const bool pressed = enabled && (button->isDown() || button->isChecked() || pressedStatus);

    bool fill = style.hasBackground;
    COLORREF background = style.background;
    // Pressed wins over hover. Either state fills even a style that has no background of its own,
    // and a style without hover keeps its normal look in both.
    if (pressed && style.hasHover) {
        background = style.pressedBackground;
        fill = true;
    } else if (hover && style.hasHover) {
        background = style.hoverBackground;
        fill = true;
    }
    QPainterPath path;
    path.addRoundedRect(rect, style.radius, style.radius);
    if (fill)
        painter.fillPath(path, ColorrefToQColor(background));
    // The painter has no brush at this point, so drawPath adds the outline without filling over
    // the background.
    if (style.hasBorder) {
        painter.setPen(ColorrefToQColor(style.border));
        painter.drawPath(path);
    }

    QRect content = window->rect().adjusted(kPadding, 0, -kPadding, 0);
    const QString image = ShownImage(style);
    // The text comes from the button, not from the draw items, so text the program set directly is
    // drawn as well.
    const QString text = button->text();
    if (!image.isEmpty()) {
        QSize size = store.Image(image).size();
        // The box is first limited to the image's own size, so the image can shrink but not grow.
        // A 64 by 32 image in a 40 by 40 button gets a box of 40 by 32 and ends up 40 by 20; a 16
        // by 16 image in the same button stays as it is.
        size.scale(size.boundedTo(window->rect().size()), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), size);
        if (text.isEmpty()) {
            target.moveCenter(window->rect().center());
        } else {
            target.moveTop((window->height() - size.height()) / 2);
            target.moveLeft(content.left());
            // QRect::right() is the last column inside the rectangle. A 16-pixel image at left 4
            // ends at column 19, so the text area starts at 23.
            content.setLeft(target.right() + kPadding);
        }
        painter.setOpacity(enabled ? 1.0 : 0.4);
        store.DrawImage(image, painter, target);
        // Reset before the text, which has its own colour for the disabled state and would
        // otherwise be faded as well.
        painter.setOpacity(1.0);
    }
    if (text.isEmpty())
        return;

    // The item that supplies the text decides its colour.
    COLORREF color = style.text;
    bool underline = false;
    // Finds the same item as ShownText, the first non-empty one. If no item has a value, the text
    // was set by the program and keeps the style's text colour.
    for (const SkinDrawItem* item : store.TextItemsInOrder()) {
        if (m_items.value(item->name).isEmpty())
            continue;
        if (item->type == SkinItemType::LinkText) {
            color = style.linkText;
            underline = hover;
        } else if (item->type == SkinItemType::HotText) {
            color = style.hotText;
        }
        break;
    }
    // The disabled colour is used as it is. Normal text is checked against what really lies behind
    // it: the fill chosen above, or the backdrop when nothing was filled.
    if (!enabled)
        color = style.disabledText;
    else if (color == style.text) // links and hot texts keep their colours: they carry a meaning
        color = ReadableOn(color, fill ? background : Backdrop(window));
    QFont font = window->font();
    // Set in both cases, so the underline depends only on a link being under the mouse and not on
    // the window's font.
    font.setUnderline(underline);
    // Must come before the text is drawn, because the elision below measures with the painter's
    // current font.
    painter.setFont(font);
    painter.setPen(ColorrefToQColor(color));
    const int align = image.isEmpty() ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
    painter.drawText(content, align | Qt::TextSingleLine,
                     TextElision::Elide(painter.fontMetrics(), text, content.width(), window));
}

// The indicator sits at the left edge and the text takes the rest. Hover and pressed states have
// no look of their own here.
void SkinWindow::PaintCheck(QWidget* window, const SkinStyle& style)
{
    const SkinStore& store = SkinStore::Current();
    auto* button = static_cast<QAbstractButton*>(window);
    QPainter painter(window);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred vertically: in a window 24 pixels high the box starts at (24 - 16) / 2 = 4.
    QRect box(0, (window->height() - kCheckSize) / 2, kCheckSize, kCheckSize);
    const QString image = button->isChecked() ? style.checkedImage : style.uncheckedImage;
    painter.setOpacity(button->isEnabled() ? 1.0 : 0.4);
    // DrawImage does the drawing inside this condition. The plain box is the fallback for a style
    // without an indicator image or an image the store does not know, and a ticked box is then
    // told apart by the selection colour alone.
    if (image.isEmpty() || !store.DrawImage(image, painter, box)) {
        painter.setPen(ColorrefToQColor(style.border));
        painter.setBrush(button->isChecked() ? ColorrefToQColor(style.selection) : ColorrefToQColor(style.background));
        painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    // Only the indicator is dimmed; the text shows the disabled state by its colour.
    painter.setOpacity(1.0);
    // The text starts at x = 20, the 16-pixel box plus 4 of padding, and is elided to the width
    // that remains.
    const QRect textRect = window->rect().adjusted(kCheckSize + kPadding, 0, 0, 0);
    painter.setFont(window->font());
    painter.setPen(ColorrefToQColor(button->isEnabled() ? style.text : style.disabledText));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     TextElision::Elide(painter.fontMetrics(), button->text(), textRect.width(), window));
}
