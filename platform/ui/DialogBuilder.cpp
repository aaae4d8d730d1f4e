/*
 * Turns a template's table of controls into live Qt widgets under an existing dialog, and finds
 * them again by number. Create sets the dialog's font and size, then takes each entry to a
 * caller's factory or to the one listed for its kind, and gives the result its id, rectangle,
 * text, state and place in the tab order. The id is kept on the widget itself as a dynamic
 * property, so GetDlgItem searches the live object tree and there is no separate list to keep in
 * step when widgets are deleted.
 */
#include "DialogBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTextEdit>
#include <QTreeWidget>

#include <deque>

namespace {

// The sole store of a control's id, written by SetDlgCtrlID and read by GetDlgCtrlID, so both must
// use this one name.
const char* const kIdProperty = "dialogControlId";

QWidget* MakeEdit(const DialogControl& control, QWidget* parent)
{
    // The two cases give different widget classes: code that looks a multiline edit up by id and
    // casts it to QLineEdit gets null.
    if (control.style & DCS_MULTILINE) {
        auto* edit = new QTextEdit(parent);
        // Pasted formatted text arrives as plain text, so both kinds of edit hold characters only.
        edit->setAcceptRichText(false);
        edit->setReadOnly(control.style & DCS_READONLY);
        return edit;
    }
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(control.style & DCS_READONLY);
    if (control.style & DCS_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QWidget* MakeListCtrl(const DialogControl&, QWidget* parent)
{
    // A report-view list: rows of cells under a header, no tree decoration.
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    // Lets the view measure one row instead of all of them, which holds only while rows have the
    // same height.
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    return list;
}

QWidget* MakeSlider(const DialogControl& control, QWidget* parent)
{
    return new QSlider((control.style & DCS_VERTICAL) ? Qt::Vertical : Qt::Horizontal, parent);
}

QWidget* MakeProgress(const DialogControl& control, QWidget* parent)
{
    auto* progress = new QProgressBar(parent);
    progress->setOrientation((control.style & DCS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    progress->setTextVisible(false);
    return progress;
}

QWidget* MakePushButton(const DialogControl& control, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter would then
    // press whichever one has the focus. With it off, the DCS_DEFAULT button keeps Enter.
    button->setAutoDefault(false);
    button->setDefault(control.style & DCS_DEFAULT);
    return button;
}

QWidget* MakeCheckBox(const DialogControl&, QWidget* parent) { return new QCheckBox(parent); }
QWidget* MakeRadioButton(const DialogControl&, QWidget* parent) { return new QRadioButton(parent); }
QWidget* MakeGroupBox(const DialogControl&, QWidget* parent) { return new QGroupBox(parent); }
QWidget* MakeStatic(const DialogControl&, QWidget* parent) { return new QLabel(parent); }
QWidget* MakeComboBox(const DialogControl&, QWidget* parent) { return new QComboBox(parent); }
QWidget* MakeListBox(const DialogControl&, QWidget* parent) { return new QListWidget(parent); }
QWidget* MakeTab(const DialogControl&, QWidget* parent) { return new QTabBar(parent); }
QWidget* MakeSpin(const DialogControl&, QWidget* parent) { return new QSpinBox(parent); }
QWidget* MakePlain(const DialogControl&, QWidget* parent) { return new QWidget(parent); }

QWidget* MakeTree(const DialogControl&, QWidget* parent)
{
    auto* tree = new QTreeWidget(parent);
    tree->header()->hide();
    return tree;
}

struct KindFactory {
    DialogControlKind kind;
    QWidget* (*make)(const DialogControl&, QWidget*);
};

// Maps a kind to the function that makes its widget. A kind without a row yields no widget, and
// Create leaves that control out, so a new DialogControlKind needs a row here. Picture shares the
// label of Static.
constexpr KindFactory kFactories[] = {
    {DialogControlKind::PushButton, MakePushButton},
    {DialogControlKind::CheckBox, MakeCheckBox},
    {DialogControlKind::RadioButton, MakeRadioButton},
    {DialogControlKind::GroupBox, MakeGroupBox},
    {DialogControlKind::Static, MakeStatic},
    {DialogControlKind::Picture, MakeStatic},
    {DialogControlKind::Edit, MakeEdit},
    {DialogControlKind::ComboBox, MakeComboBox},
    {DialogControlKind::ListBox, MakeListBox},
    {DialogControlKind::ListCtrl, MakeListCtrl},
    {DialogControlKind::TreeCtrl, MakeTree},
    {DialogControlKind::Tab, MakeTab},
    {DialogControlKind::Slider, MakeSlider},
    {DialogControlKind::Progress, MakeProgress},
    {DialogControlKind::Spin, MakeSpin},
    {DialogControlKind::Custom, MakePlain},
};

// Tries the widget classes in turn, since Qt has no common setter for text. QAbstractButton covers
// push buttons, check boxes and radio buttons at once. Widgets of other classes, such as lists,
// sliders or plain ones, keep the text as their window title, which a child widget does not
// display.
void SetText(QWidget* widget, const QString& text)
{
    // A control without a text in the template keeps whatever its factory has already set.
    if (text.isEmpty())
        return;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
    else if (auto* line = qobject_cast<QLineEdit*>(widget))
        line->setText(text);
    else if (auto* edit = qobject_cast<QTextEdit*>(widget))
        edit->setPlainText(text);
    else
        widget->setWindowTitle(text);
}

} // namespace

QFont DialogBuilder::TemplateFont(const DialogTemplate& dialogTemplate)
{
    QFont font;
    font.setFamilies({QString::fromUtf8(dialogTemplate.fontFamily ? dialogTemplate.fontFamily : ""),
                      QStringLiteral("Tahoma"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK TC"),
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("WenQuanYi Micro Hei")});
    // QFont accepts only sizes above zero, so a template with 0 or less gets 9 points.
    font.setPointSize(dialogTemplate.fontPointSize > 0 ? dialogTemplate.fontPointSize : 9);
    return font;
}

DialogUnits DialogBuilder::TemplateUnits(const DialogTemplate& dialogTemplate)
{
    // The size goes in as the template states it, without the fallback to 9. "Tahoma" at 8 gets
    // the fixed base units 6 by 13; at 0 it matches no fixed entry and is measured from the
    // 9-point font.
    return DialogUnits::ForTemplateFont(dialogTemplate.fontFamily, dialogTemplate.fontPointSize,
                                        TemplateFont(dialogTemplate));
}

int DialogBuilder::Create(QWidget* dialog, const DialogTemplate& dialogTemplate,
                          const std::map<int, DialogControlFactory>& factories)
{
    if (!dialog)
        return 0;
    const QFont font = TemplateFont(dialogTemplate);
    dialog->setFont(font);
    const DialogUnits units = TemplateUnits(dialogTemplate);
    // With base units 6 by 13, a dialog of 200 by 100 units becomes 300 by 163 pixels: 200 * 6 /
    // 4, and 100 * 13 / 8 = 162.5 rounded up.
    dialog->resize(units.ToPixels(dialogTemplate.cx, dialogTemplate.cy));
    if (dialogTemplate.title && *dialogTemplate.title)
        dialog->setWindowTitle(QString::fromUtf8(dialogTemplate.title));

    int created = 0;
    QWidget* previous = nullptr;
    for (const DialogControl& control : dialogTemplate.controls) {
        QWidget* widget = nullptr;
        auto custom = factories.find(control.id);
        // A factory registered for the id wins over the kind, whatever the kind is. An empty
        // function counts as none and falls through to the table.
        if (custom != factories.end() && custom->second) {
            widget = custom->second(control, dialog);
        } else {
            // The loop does not stop at a match, so each kind may have one row only: a second
            // would make another widget and leave the first as an unplaced child of the dialog.
            for (const KindFactory& factory : kFactories) {
                if (factory.kind == control.kind)
                    widget = factory.make(control, dialog);
            }
        }
        // A factory may return null. The control is then not counted, and the tab order joins its
        // neighbours directly.
        if (!widget)
            continue;
        // A factory may ignore the parent it was given. This has to come before setVisible,
        // because setParent hides the widget, and before setTabOrder, which needs both widgets in
        // the same window.
        if (widget->parentWidget() != dialog)
            widget->setParent(dialog);
        SetDlgCtrlID(widget, control.id);
        // At base units 6 by 13, the rectangle 7, 7, 50, 14 becomes 11, 11, 75, 23.
        widget->setGeometry(units.ToPixels(control.x, control.y, control.cx, control.cy));
        SetText(widget, QString::fromUtf8(control.text ? control.text : ""));
        widget->setEnabled(!(control.style & DCS_DISABLED));
        // Hidden until the dialog shows, like a child without WS_VISIBLE stays hidden after it.
        widget->setVisible(!(control.style & DCS_HIDDEN));
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
        ++created;
    }
    return created;
}

int GetDlgCtrlID(const QWidget* control)
{
    return control ? control->property(kIdProperty).toInt() : 0;
}

void SetDlgCtrlID(QWidget* control, int id)
{
    if (control)
        control->setProperty(kIdProperty, id);
}

QWidget* GetDlgItem(const QWidget* dialog, int id)
{
    // Zero is what a widget without an id reports, so a search for it would return the first
    // unnumbered child.
    if (!dialog || id == 0)
        return nullptr;
    // Breadth first: a direct child wins over a control of the same id deeper in a child page.
    std::deque<const QObject*> pending{dialog};
    while (!pending.empty()) {
        const QObject* current = pending.front();
        pending.pop_front();
        for (QObject* child : current->children()) {
            // Children that are not widgets, such as layouts, are passed over. The dialog itself
            // is never compared, only what lies below it.
            auto* widget = qobject_cast<QWidget*>(child);
            if (!widget)
                continue;
            if (GetDlgCtrlID(widget) == id)
                return widget;
            pending.push_back(widget);
        }
    }
    return nullptr;
}
