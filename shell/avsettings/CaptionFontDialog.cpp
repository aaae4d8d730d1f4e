/*
 * Asks for a font and a text colour in one modal dialog by embedding Qt's font dialog above a
 * colour row. The font stays in the embedded dialog until SelectedFont reads it, while m_color
 * holds the colour between clicks.
 */
#include "CaptionFontDialog.h"

#include "LanguageTexts.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CaptionFontDialog::CaptionFontDialog(const QFont& font, COLORREF color, QWidget* parent)
    : QDialog(parent)
    , m_fonts(new QFontDialog(font, this))
    , m_colorButton(new QPushButton(this))
    , m_color(color)
{
    setWindowTitle(m_fonts->windowTitle());
    // The font dialog as a part of this one: its own buttons and window frame go.
    m_fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // Plain widget flags let the layout place the font dialog as a child instead of a separate
    // window.
    m_fonts->setWindowFlags(Qt::Widget);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(new QLabel(g_ColorLabel.isEmpty() ? tr("Colour:") : g_ColorLabel, this));
    m_colorButton->setMinimumWidth(60);
    colorRow->addWidget(m_colorButton);
    colorRow->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fonts);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_colorButton, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(ColorrefToQColor(m_color), this);
        // Cancelling the colour dialog gives an invalid colour, so the old one stays.
        if (chosen.isValid()) {
            m_color = RGB(chosen.red(), chosen.green(), chosen.blue());
            ShowColor();
        }
    });
    ShowColor();
}

QFont CaptionFontDialog::SelectedFont() const
{
    return m_fonts->currentFont();
}

void CaptionFontDialog::ShowColor()
{
    // The style sheet needs the #rrggbb form: RGB(255, 0, 0) becomes #ff0000.
    m_colorButton->setStyleSheet(QStringLiteral("background: %1;").arg(ColorrefToQColor(m_color).name()));
}

// Starts from 9 point and black whatever the caller passes in; font and color are written only on
// OK.
bool CaptionFontDialog::Choose(QWidget* parent, QFont& font, COLORREF& color)
{
    CaptionFontDialog dialog(QFont(QStringLiteral("宋体"), 9), RGB(0, 0, 0), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    font = dialog.SelectedFont();
    color = dialog.SelectedColor();
    return true;
}
