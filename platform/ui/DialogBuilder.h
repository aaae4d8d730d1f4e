#pragma once
// Creates a template's controls as children of a dialog, places them in
// pixels converted from dialog units of the dialog's font, and finds them by
// id (the Windows GetDlgItem).

#include "DialogTemplate.h"
#include "DialogUnits.h"

#include <functional>
#include <map>

class QWidget;

// Creates the widget for a control; the builder sets parent, id, geometry and text.
using DialogControlFactory = std::function<QWidget*(const DialogControl& control, QWidget* parent)>;

class DialogBuilder
{
public:
    // The template's font: its family, then Latin dialog fonts, then CJK
    // fonts for the glyphs the Latin ones lack, at its point size. A Latin
    // font comes first so that a CJK font's taller line never sets the
    // height of Latin texts.
    static QFont TemplateFont(const DialogTemplate& dialogTemplate);
    // The units the template's rectangles convert with (DialogUnits::ForTemplateFont).
    static DialogUnits TemplateUnits(const DialogTemplate& dialogTemplate);

    // Sets the dialog's font and size, and creates every control in template
    // order (which is also the tab order). Controls of kind Custom, and any
    // id that has a factory, are made by that factory; a Custom control without
    // one becomes a plain QWidget. Returns the number of controls created.
    static int Create(QWidget* dialog, const DialogTemplate& dialogTemplate,
                      const std::map<int, DialogControlFactory>& factories = {});
};

// The id a control was created with (0 for none).
int GetDlgCtrlID(const QWidget* control);
void SetDlgCtrlID(QWidget* control, int id);
// The child (at any depth, nearest first) with that id; null when none.
QWidget* GetDlgItem(const QWidget* dialog, int id);
