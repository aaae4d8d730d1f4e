#pragma once

#include "Colorref.h"
#include "WindowMessage.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

// A tool tip in the program's look: the tip colour, a one-pixel border of its
// own colour and the text centred in the skin's "default" font. Owners add
// tools (a window and its text) and relay their mouse messages to it.
class CToolTipCtrlEx : public QWidget {
    Q_OBJECT
public:
    static constexpr UINT WM_MOUSEMOVE = 0x0200;
    static constexpr UINT WM_LBUTTONDOWN = 0x0201;
    static constexpr UINT WM_LBUTTONUP = 0x0202;

    explicit CToolTipCtrlEx(QWidget* owner = nullptr);

    bool RemoveBorder();
    bool HasBorder() const { return m_border; }
    void SetTipBkColor(COLORREF color);
    void SetTipTextColor(COLORREF color);
    COLORREF GetTipBkColor() const { return m_bkColor; }
    COLORREF GetTipTextColor() const { return m_textColor; }
    COLORREF GetBorderColor() const { return m_borderColor; }

    void AddTool(QWidget* tool, const QString& text);
    void UpdateTipText(const QString& text, QWidget* tool);
    // Mouse moves and left-button presses and releases show or hide the tip;
    // every other message is ignored. Returns whether it was relayed.
    bool RelayMouseEvent(UINT message, QWidget* window, const QPoint& globalPos);
    // The text shown now (the tip's window text).
    QString CurrentText() const { return m_current; }
    void ShowTip(const QString& text, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Tool {
        QPointer<QWidget> window;
        QString text;
    };

    COLORREF m_borderColor;
    COLORREF m_bkColor;
    COLORREF m_textColor;
    bool m_border = true;
    std::vector<Tool> m_tools;
    QString m_current;
};
