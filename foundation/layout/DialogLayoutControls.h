#pragma once
// A dialog's controls under the names its layout texts give them.

#include <span>

class CEvaLayout;
class QWidget;

struct LayoutControlName {
    int id;           // the control's id in the dialog template
    const char* name; // the control's name in the layout text
};

// The layout holds exactly `controls`, each found by its id in `dialog`.
void SetLayoutControls(CEvaLayout& layout, const QWidget& dialog, std::span<const LayoutControlName> controls);
