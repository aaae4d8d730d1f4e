#pragma once
// The font dialog of the caption page: face, size, bold, italic, strike-out,
// underline and the text colour, as the Windows font dialog with effects
// offers them (QFontDialog alone has no colour).

#include "Colorref.h"

#include <QDialog>
#include <QFont>

class QFontDialog;
class QPushButton;

class CaptionFontDialog : public QDialog
{
    Q_OBJECT
public:
    CaptionFontDialog(const QFont& font, COLORREF color, QWidget* parent = nullptr);

    QFont SelectedFont() const;
    COLORREF SelectedColor() const { return m_color; }

    // Runs the dialog from "宋体" 9 points, regular, black; on OK fills font and color and returns true.
    static bool Choose(QWidget* parent, QFont& font, COLORREF& color);

private:
    void ShowColor();

    QFontDialog* m_fonts;
    QPushButton* m_colorButton;
    COLORREF m_color;
};
