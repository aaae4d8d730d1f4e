/*
 * Inspects a window and returns one line of text per layout problem: controls outside the client
 * area or their parent, and texts wider than the space their widget gives them. Check first paints
 * the window into an image, during which a watcher on TextElision collects the texts that drawing
 * code shortens. It then walks the child widgets twice, once for positions and once for texts, and
 * appends the collected elisions. Text space is computed by asking the widget's style for the same
 * rectangles it would draw into, so results depend on the current style and font.
 */
#include "GalleryChecks.h"

#include "DialogBuilder.h"
#include "TextElision.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>

namespace {

// A direct child object with this name marks a control as skinned; IsSkinned looks for it and
// CheckButton then leaves the control alone.
const char* const kSkinObjectName = "tessaly-skin-window";

// "control 1381 QPushButton" or, for a control placed without a template, its class and object name.
QString Describe(const QWidget* control)
{
    QString name = QString::fromLatin1(control->metaObject()->className());
    const int id = GetDlgCtrlID(control);
    if (id != 0)
        return QStringLiteral("control %1 %2").arg(id).arg(name);
    if (!control->objectName().isEmpty())
        name += QLatin1Char(' ') + control->objectName();
    return QStringLiteral("control %1").arg(name);
}

// Line breaks are shown as a visible \n so that a finding stays on one line.
QString Quote(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

// The text as a button or tab shows it: "&&" is one ampersand, a single "&" marks the mnemonic.
QString WithoutMnemonic(const QString& text)
{
    // "Save && &Close" becomes "Save & Close": the first ampersand of a pair is stepped over and
    // the second copied, while a single one, even at the very end, is dropped.
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                ++i;
            else
                continue;
        }
        shown += text[i];
    }
    return shown;
}

int WidestLine(const QFontMetrics& metrics, const QString& text)
{
    // Lines are drawn below each other, so the widest one counts, not their sum. An empty text
    // gives 0.
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

bool IsSkinned(const QWidget* control)
{
    // The search stays with direct children; otherwise a container would count as skinned because
    // of a control inside it.
    return control->findChild<QObject*>(QLatin1String(kSkinObjectName), Qt::FindDirectChildrenOnly) != nullptr;
}

// The window must be an ancestor of the control, as mapTo requires. The callers get their controls
// from the window's own findChildren.
QRect RectIn(const QWidget* control, const QWidget* window)
{
    return QRect(control->mapTo(window, QPoint(0, 0)), control->size());
}

QString RectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString TooNarrow(const QWidget* control, const QString& what, const QString& text, int needed, int available)
{
    return QStringLiteral("%1 %2 %3 needs %4 px, has %5 px")
        .arg(Describe(control), what, Quote(text))
        .arg(needed)
        .arg(available);
}

void CheckLabel(const QLabel* label, QStringList& findings)
{
    // Rich text is left out because plain font metrics would measure its tags as if they were
    // visible characters. The text is tested as well, since a label in automatic format decides by
    // content.
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
        return;
    // QLabel treats "&" as a mnemonic mark just when it has a buddy; without one the ampersand is
    // drawn and has to be measured.
    const QString text = label->buddy() ? WithoutMnemonic(label->text()) : label->text();
    const QFontMetrics metrics = label->fontMetrics();
    QRect contents = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    // A negative indent leaves the choice to the label, so only a positive one is taken off. It is
    // taken from the left, whatever the alignment.
    if (label->indent() > 0)
        contents.adjust(label->indent(), 0, 0, 0);
    if (label->wordWrap()) {
        // The text is wrapped at the real width with practically unlimited height, so the result
        // tells how tall it needs to be. The width can still come out too large, when a single
        // word is longer than the line.
        const QRect needed = metrics.boundingRect(QRect(0, 0, contents.width(), 100000), Qt::TextWordWrap, text);
        if (needed.width() > contents.width() || needed.height() > contents.height())
            findings << QStringLiteral("%1 text %2 needs %3x%4 px, has %5x%6 px")
                            .arg(Describe(label), Quote(text))
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(contents.width())
                            .arg(contents.height());
        return;
    }
    const int needed = WidestLine(metrics, text);
    if (needed > contents.width())
        findings << TooNarrow(label, QStringLiteral("text"), text, needed, contents.width());
}

int IconWidth(const QAbstractButton* button)
{
    // The 4 px are the gap between icon and text: a 16 px icon takes 20 px from the caption.
    return button->icon().isNull() ? 0 : button->iconSize().width() + 4;
}

void CheckButton(QAbstractButton* button, QStringList& findings)
{
    if (button->text().isEmpty() || IsSkinned(button))
        return; // a skinned button draws its own text; the elision watcher sees it
    const QString text = WithoutMnemonic(button->text());
    const int needed = WidestLine(button->fontMetrics(), text) + IconWidth(button);
    // What the widgets' own (protected) initStyleOption fills in and the contents rectangle depends on.
    QStyleOptionButton option;
    // The style computes the contents rectangle from this option, not from the button, so state
    // that changes the rectangle must be copied here. A check box or radio button loses its
    // indicator's width through its own sub-element, while a push button can differ by the default
    // and flat flags.
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(button)) {
        element = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<QRadioButton*>(button)) {
        element = QStyle::SE_RadioButtonContents;
    } else if (auto* push = qobject_cast<QPushButton*>(button)) {
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
    } else {
        return; // tool buttons and owner-drawn kinds report through the elision watcher
    }
    QRect contents = button->style()->subElementRect(element, &option, button);
    if (element == QStyle::SE_PushButtonContents) {
        // The frame's margin on both sides, as QPushButton's own size hint keeps it.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        // Halving this way keeps the total exact for odd margins: 7 px become 3 on the left and 4
        // on the right.
        contents.adjust(margin / 2, 0, -(margin - margin / 2), 0);
    }
    if (needed > contents.width())
        findings << TooNarrow(button, QStringLiteral("text"), text, needed, contents.width());
}

void CheckTabs(const QTabBar* tabs, QStringList& findings)
{
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i) || tabs->tabText(i).isEmpty())
            continue;
        QStyleOptionTab option;
        option.initFrom(tabs);
        option.rect = tabs->tabRect(i);
        option.shape = tabs->shape();
        option.text = tabs->tabText(i);
        option.icon = tabs->tabIcon(i);
        option.iconSize = tabs->iconSize();
        // Buttons inside a tab, such as a close button, narrow its text area. The style learns of
        // them only through these sizes.
        if (QWidget* left = tabs->tabButton(i, QTabBar::LeftSide))
            option.leftButtonSize = left->size();
        if (QWidget* right = tabs->tabButton(i, QTabBar::RightSide))
            option.rightButtonSize = right->size();
        if (tabs->documentMode())
            option.documentMode = true;
        const QString text = WithoutMnemonic(tabs->tabText(i));
        // A caption shortened on purpose carries its whole text as the tab's tool tip.
        if (tabs->tabToolTip(i) == tabs->tabText(i))
            continue;
        // A tab bar that draws its own captions says where ("CaptionRect").
        QRect textRect;
        // The bar's concrete type is unknown here, so the method is found by its signature through
        // the meta-object and must be a slot or marked invokable. The direct connection fills
        // textRect before the call returns. If the method is missing or the call fails, the
        // style's rectangle is used instead.
        const bool drawsOwnCaptions = tabs->metaObject()->indexOfMethod("CaptionRect(int)") >= 0
            && QMetaObject::invokeMethod(const_cast<QTabBar*>(tabs), "CaptionRect", Qt::DirectConnection,
                                         Q_RETURN_ARG(QRect, textRect), Q_ARG(int, i));
        if (!drawsOwnCaptions)
            textRect = tabs->style()->subElementRect(QStyle::SE_TabBarTabText, &option, tabs);
        const int needed = tabs->fontMetrics().horizontalAdvance(text);
        if (needed > textRect.width())
            findings << TooNarrow(tabs, QStringLiteral("tab %1").arg(i), text, needed, textRect.width());
    }
}

void CheckGroupBox(const QGroupBox* group, QStringList& findings)
{
    if (group->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.lineWidth = 1;
    option.textAlignment = group->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (group->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (group->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    // The style places the title from the option alone, so the check box, flat frame and alignment
    // set above all influence this rectangle.
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    const QString text = WithoutMnemonic(group->title());
    const int needed = group->fontMetrics().horizontalAdvance(text);
    // The title rectangle may run past the group's edge, where it is clipped. In a group 100 px
    // wide, a title starting at 10 with width 120 has min(120, 90) = 90 px to show.
    const int available = std::min(label.width(), group->width() - std::max(0, label.left()));
    // The second test catches a title rectangle that crosses the right edge even though the bare
    // text would fit.
    if (needed > available || label.right() >= group->width())
        findings << TooNarrow(group, QStringLiteral("title"), text, needed, std::min(available, group->width() - label.left()));
}

void CheckHeader(const QHeaderView* header, QStringList& findings)
{
    if (!header->model())
        return;
    // The margin lies on both sides of a caption: 50 px of text with a margin of 4 needs a section
    // of 58 px.
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QFontMetrics metrics = header->fontMetrics();
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i) || header->sectionSize(i) == 0)
            continue;
        const QString text = header->model()->headerData(i, header->orientation()).toString();
        if (text.isEmpty())
            continue;
        const int needed = WidestLine(metrics, text) + 2 * margin;
        if (needed > header->sectionSize(i))
            findings << TooNarrow(header, QStringLiteral("column %1").arg(i), text, needed, header->sectionSize(i));
    }
}

} // namespace

GalleryChecks::GalleryChecks()
{
    // The callback captures this, so the object must stay at its address while registered. Reports
    // are taken only while Check has set m_window, and only for that window or its descendants;
    // other painting in the process is ignored.
    TextElision::SetWatcher([this](const QWidget* control, const QString& text, int needed, int available) {
        if (!m_window || !control || (control != m_window && !m_window->isAncestorOf(control)))
            return;
        const QString finding = QStringLiteral("%1 text %2 is elided when drawn: needs %3 px, has %4 px")
                                    .arg(Describe(control), Quote(text))
                                    .arg(needed)
                                    .arg(available);
        // A control may draw the same text more than once during a grab; identical findings are
        // kept once.
        if (!m_elided.contains(finding))
            m_elided << finding;
    });
}

GalleryChecks::~GalleryChecks()
{
    // Without this, the next elided text would call into a destroyed object.
    TextElision::SetWatcher({});
}

QStringList GalleryChecks::Check(QWidget& window)
{
    // The order matters: old elisions go first, and m_window must be set before the grab or the
    // watcher drops its reports. Resetting it afterwards stops later repaints from adding to the
    // list and leaves no pointer to a window that may be gone.
    m_elided.clear();
    m_window = &window;
    window.grab(); // paints every visible child once, so our drawing code reports what it elides
    m_window = nullptr;
    QStringList findings = CheckControlsInside(window);
    findings << CheckTextsFit(window) << m_elided;
    return findings;
}

QStringList GalleryChecks::CheckControlsInside(QWidget& window)
{
    QStringList findings;
    const QRect client = window.rect();
    const bool partOfForm = window.property(kShowsPartOfForm).toBool();
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // isVisibleTo asks whether the control would show if the window did, so the check also
        // works on a window never put on screen. Helper widgets without a control id are passed
        // over here.
        if (GetDlgCtrlID(control) == 0 || !control->isVisibleTo(&window))
            continue;
        const QRect rect = RectIn(control, &window);
        // For a window that shows part of a form, a control wholly below the visible area is
        // accepted. QRect::bottom() is the last row inside: at a height of 300 it is 299, so a
        // control starting at 300 passes, while one at 290 with height 20 is cut through and
        // reported.
        if (!client.contains(rect) && !(partOfForm && rect.top() >= client.bottom() + 1)) {
            findings << QStringLiteral("%1 at %2 lies outside the window's client area %3x%4")
                            .arg(Describe(control), RectText(rect))
                            .arg(client.width())
                            .arg(client.height());
            // One finding per control is enough; the parent check below is for those that lie
            // inside the window but are clipped by a container.
            continue;
        }
        QWidget* parent = control->parentWidget();
        // Here geometry() is used unmapped, since it is already in the parent's coordinates.
        if (parent && parent != &window && !parent->rect().contains(control->geometry()))
            findings << QStringLiteral("%1 at %2 lies outside its parent %3 (%4x%5)")
                            .arg(Describe(control), RectText(control->geometry()),
                                 QString::fromLatin1(parent->metaObject()->className()))
                            .arg(parent->width())
                            .arg(parent->height());
    }
    return findings;
}

QStringList GalleryChecks::CheckTextsFit(QWidget& window)
{
    QStringList findings;
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    // findChildren leaves out the window itself, which may be one of the checked kinds, such as a
    // group box.
    widgets.prepend(&window);
    for (QWidget* widget : widgets) {
        if (widget != &window && !widget->isVisibleTo(&window))
            continue;
        // A widget without any area draws no text, so its caption cannot be cut.
        if (widget->width() <= 0 || widget->height() <= 0)
            continue;
        // Control ids play no part here, so widgets placed without a template are checked too.
        // Kinds without a branch are skipped; their texts can still reach the findings through the
        // elision watcher.
        if (auto* label = qobject_cast<QLabel*>(widget))
            CheckLabel(label, findings);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            CheckButton(button, findings);
        else if (auto* tabs = qobject_cast<QTabBar*>(widget))
            CheckTabs(tabs, findings);
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            CheckGroupBox(group, findings);
        else if (auto* header = qobject_cast<QHeaderView*>(widget))
            CheckHeader(header, findings);
    }
    return findings;
}
