#pragma once
// The checks the gallery runs on every picture it takes of a widget:
// - every visible control of a template-placed dialog (one with a control id)
//   lies wholly inside the window's client area and inside its parent;
// - every visible label, button, check box, radio button, tab, group box title
//   and header section shows its whole text: the text (with its icon,
//   indicator and the style's margins) fits the control's contents rectangle,
//   and neither the widget nor our drawing code elided it. A tab bar that
//   draws its own captions names where each goes (an invokable
//   `QRect CaptionRect(int)`); a tab whose tool tip is its whole caption may
//   shorten it.
// Each finding is one line naming the control, its text and both widths.

#include <QString>
#include <QStringList>

class QWidget;

class GalleryChecks
{
public:
    // A window property: true while the window deliberately shows only the
    // upper part of its form (the login dialog before it grows). Controls
    // wholly below the client area are then allowed; a control cut by the
    // edge still fails.
    static constexpr const char* kShowsPartOfForm = "galleryShowsPartOfForm";

    // Starts watching our drawing code's elisions (until the object dies).
    GalleryChecks();
    ~GalleryChecks();
    GalleryChecks(const GalleryChecks&) = delete;
    GalleryChecks& operator=(const GalleryChecks&) = delete;

    // Checks the window as it is now; paints it once to see what our drawing code elides.
    QStringList Check(QWidget& window);

    static QStringList CheckControlsInside(QWidget& window);
    static QStringList CheckTextsFit(QWidget& window);

private:
    QStringList m_elided;
    QWidget* m_window = nullptr;
};
