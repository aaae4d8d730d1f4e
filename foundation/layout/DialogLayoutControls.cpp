/*
 * Replaces a layout's registrations with the listed controls, in list order, each looked up by id
 * in the dialog.
 */
#include "DialogLayoutControls.h"

#include "CEvaLayout.h"
#include "DialogBuilder.h"

void SetLayoutControls(CEvaLayout& layout, const QWidget& dialog, std::span<const LayoutControlName> controls)
{
    layout.RemoveAllWidgets();
    for (const LayoutControlName& control : controls)
        layout.AddWidget(control.name, GetDlgItem(&dialog, control.id));
}
