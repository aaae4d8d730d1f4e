/*
 * Paints list cells whose model roles carry skin data and reports left clicks on link cells to the
 * list window. A cell without such data goes to Qt's own painting; for the others Qt draws the
 * item without text and icon, and the skin's images and a single text go on top. The roles hold
 * names and values that are looked up in the current SkinStore at each paint, so a newly loaded
 * skin shows at the next repaint.
 */
#include "SkinItemDelegate.h"

#include "SkinKit.h"
#include "SkinStore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Where a cell's check image sits: list controls test clicks against the
// 16 x 16 square 17 pixels in and 4 down from the cell's corner.
constexpr int kCheckLeft = 17;
constexpr int kCheckTop = 4;
constexpr int kCheckSize = 16;
constexpr int kTextPadding = 4;

} // namespace

void SkinItemDelegate::Install(QAbstractItemView* view)
{
    if (!view)
        return;
    QAbstractItemDelegate* current = view->itemDelegate();
    // Setters for single cells call Install each time, so a second call must leave the delegate in
    // place.
    if (qobject_cast<SkinItemDelegate*>(current))
        return;
    // The class is compared exactly, because a cast would also accept subclasses of
    // QStyledItemDelegate, and those are to be kept.
    if (current && current->metaObject() != &QStyledItemDelegate::staticMetaObject)
        return;
    // setItemDelegate does not take ownership; the view owns the delegate as its parent.
    view->setItemDelegate(new SkinItemDelegate(view));
}

SkinItemDelegate::SkinItemDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

void SkinItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariantMap items = index.data(ItemsRole).toMap();
    const QVariantMap linkEvent = index.data(EventRole).toMap();
    const QString cellStyle = index.data(StyleRole).toString();
    if (items.isEmpty() && linkEvent.isEmpty() && cellStyle.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    const SkinStore& store = SkinStore::Current();
    QString styleName = cellStyle;
    // The cell's own style wins over the one named by its link.
    if (styleName.isEmpty())
        styleName = linkEvent.value(QStringLiteral("style")).toString();
    const SkinStyle* style = store.Style(styleName);
    // The fallback may be missing from the skin too, so style can still be null below.
    if (!style)
        style = store.Style(QStringLiteral("textdefault"));

    // Selection and hover come from the view as usual; the skin draws the content.
    QStyleOptionViewItem base = option;
    // This fills in text and icon from the model, so both must be cleared after it, not before.
    initStyleOption(&base, index);
    base.text.clear();
    base.icon = QIcon();
    // The fill comes before drawControl, which would otherwise have its hover drawing covered.
    if (style && style->hasBackground && !(option.state & QStyle::State_Selected))
        painter->fillRect(option.rect, ColorrefToQColor(style->background));
    const QWidget* widget = option.widget;
    QStyle* qstyle = widget ? widget->style() : QApplication::style();
    qstyle->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);

    painter->save();
    if (style && !style->font.isEmpty())
        painter->setFont(store.Font(style->font));
    QRect textRect = option.rect.adjusted(kTextPadding, 0, -kTextPadding, 0);

    for (auto it = items.begin(); it != items.end(); ++it) {
        const SkinDrawItem* item = store.DrawItem(it.key());
        if (item && item->type == SkinItemType::Image) {
            // A cell whose corner is at (100, 40) gets its image at (117, 44). Several image items
            // share this square, and the last in key order ends on top.
            const QRect box(option.rect.left() + kCheckLeft, option.rect.top() + kCheckTop, kCheckSize, kCheckSize);
            store.DrawImage(it.value().toString(), *painter, box);
        }
    }

    QString text;
    // The first non-empty text in the store's order is the one drawn.
    for (const SkinDrawItem* item : store.TextItemsInOrder()) {
        text = items.value(item->name).toString();
        if (!text.isEmpty())
            break;
    }
    const bool selected = option.state & QStyle::State_Selected;
    // A selected row's text takes the list's own selection text colour: the
    // background under it is the list's selection, not the cell style's.
    QColor color = selected ? option.palette.color(QPalette::HighlightedText)
                            : ColorrefToQColor(style ? style->text : 0);
    // A link's text replaces the item text even when it is empty.
    if (!linkEvent.isEmpty()) {
        text = linkEvent.value(QStringLiteral("text")).toString();
        if (style && !selected)
            color = ColorrefToQColor(style->linkText);
        QFont font = painter->font();
        font.setUnderline(true);
        painter->setFont(font);
    }
    if (!text.isEmpty()) {
        painter->setPen(color);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    }
    painter->restore();
}

bool SkinItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease && index.isValid()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QVariantMap linkEvent = index.data(EventRole).toMap();
        if (mouse->button() == Qt::LeftButton && !linkEvent.isEmpty() && option.rect.contains(mouse->position().toPoint())) {
            const QString name = linkEvent.value(QStringLiteral("name")).toString();
            SkinItemEvent record;
            record.kind = 1;
            // The record points into name's buffer, so name has to live until SendMessage returns.
            record.name = reinterpret_cast<const char16_t*>(name.utf16());
            // Row 3, column 2 gives 0x00030002.
            record.item = (static_cast<uint32_t>(index.row() & 0xFFFF) << 16) | static_cast<uint32_t>(index.column() & 0xFFFF);
            SendMessage(m_view, WM_SKIN_ITEMEVENT, 0, reinterpret_cast<LPARAM>(&record));
            // An event the window leaves unhandled continues to Qt's normal processing.
            if (record.handled)
                return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
