#pragma once

#include "Colorref.h"
#include "WindowMessage.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include <array>
#include <memory>
#include <optional>

class QMenu;

// A push button that paints itself: six state colours, an optional image
// beside or above the caption, a flat look that raises a border only under
// the pointer, an optional check-box behaviour and three click actions (drop
// a menu, open a web address, toggle the check state).
class CButtonEx : public QPushButton {
    Q_OBJECT
public:
    // Return codes of the setters.
    enum Result {
        BTNST_OK = 0,
        BTNST_INVALIDRESOURCE = 1,
        BTNST_FAILEDMASK = 2,
        BTNST_INVALIDINDEX = 3,
        BTNST_INVALIDALIGN = 4,
        BTNST_BADPARAM = 5,
    };
    enum ColorIndex {
        BTNST_COLOR_BK_IN = 0,
        BTNST_COLOR_FG_IN = 1,
        BTNST_COLOR_BK_OUT = 2,
        BTNST_COLOR_FG_OUT = 3,
        BTNST_COLOR_BK_FOCUS = 4,
        BTNST_COLOR_FG_FOCUS = 5,
        BTNST_MAX_COLORS = 6,
    };
    enum Align { ST_ALIGN_HORIZ = 0, ST_ALIGN_VERT = 1, ST_ALIGN_HORIZ_RIGHT = 2 };
    // Button-type values of the window style read when the button is attached.
    static constexpr int BS_PUSHBUTTON = 0;
    static constexpr int BS_DEFPUSHBUTTON = 1;
    static constexpr int BS_CHECKBOX = 2;
    static constexpr int BS_AUTOCHECKBOX = 3;
    static constexpr int BST_UNCHECKED = 0;
    static constexpr int BST_CHECKED = 1;
    static constexpr int BST_INDETERMINATE = 2;
    static constexpr int kUrlCapacity = 260;

    explicit CButtonEx(QWidget* parent = nullptr);
    ~CButtonEx() override;

    // Attaching to a template control: the low four bits of its style are the
    // button type; a check-box type switches check-box mode on.
    void PreSubclassWindow(int style);

    int SetColor(int index, COLORREF color, bool repaint = true);
    int GetColor(int index, COLORREF* color) const;
    int ShiftColor(int index, int offset, bool repaint = true);
    int ResetColors(bool repaint = true);
    int SetFlatLook(bool flat, bool repaint = true);
    int SetImageAlignment(int alignment, bool repaint = true);
    int SetFlatBorder(bool draw, bool repaint = true);
    int SetFocusRectWhenFlat(bool draw, bool repaint = true);
    int SetHoverAlways(bool always);
    int SetChecked(int state, bool repaint = true);
    int IsChecked() const { return m_nCheck; }
    bool IsDefaultButton() const { return m_bIsDefault; }
    bool IsCheckBoxMode() const { return m_bIsCheckBox; }
    bool IsFlat() const { return m_bIsFlat; }
    bool IsMouseOver() const { return m_bMouseOnButton; }

    // Idle id of SetImageIcons that asks for a grey copy of the active icon.
    static constexpr int kGreyIdleIcon = -2;
    // Images by resource id (LoadBitmapResource); idle id 0 means none.
    // BTNST_INVALIDRESOURCE, and no images, when an id has no resource.
    int SetImageIcons(int activeId, int idleId);
    int SetImageBitmaps(int activeId, COLORREF activeTransparent, int idleId, COLORREF idleTransparent);
    // The idle image may be null (none) or, for icons, a grey copy of the
    // active one when greyIdle is set.
    int SetImageIconHandles(const QPixmap& active, const QPixmap& idle, bool greyIdle = false);
    int SetImageBitmapHandles(const QImage& active, COLORREF activeTransparent, const QImage& idle,
                              COLORREF idleTransparent);
    int SetHoverCursor(const QCursor* cursor, bool repaint = true);
    // The button owns the menu; its chosen command goes to owner as WM_COMMAND.
    int AttachMenu(std::unique_ptr<QMenu> menu, HWND owner, bool repaint = true);
    int SetLinkUrl(const QString& url);
    QString GetLinkUrl() const { return m_szURL; }
    int SetTipText(const QString& text, bool activate = true);
    int EnableTip(bool enable);
    int UseParentBackground(bool repaint = true);

    // Window messages of the classic interface.
    int SetCheck(int check);
    int GetCheck() const { return m_nCheck; }
    // BM_SETSTYLE: a default push button type sets the default flag.
    void SetButtonStyle(int type);
    int GetButtonType() const { return m_nTypeStyle; }

    // The greyed copy of an icon (luma weights 0.299, 0.587, 0.114).
    static QImage GreyImage(const QImage& image);

protected:
    virtual int PaintFace(QPainter& painter, const QRect& rect);
    virtual int PaintEdge(QPainter& painter, const QRect& rect);
    // Opens the click's web address; http and https only.
    virtual bool OpenLinkUrl(const QString& url);

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The parent's next enabled, visible tab-stop control after this one; null when none.
    QWidget* NextTabStopOfParent() const;
    void changeEvent(QEvent* event) override;

private:
    struct Image {
        QPixmap pixmap;
        int width = 0;
        int height = 0;
    };

    void OnClicked();
    void BeginHover();
    void EndHover();
    void FreeImages();
    bool IsPressedLook() const;
    void DrawImage(QPainter& painter, const QRect& itemRect, QRect& captionRect, bool pressed, bool hovered,
                   bool disabled, bool hasCaption);
    void Repaint(bool repaint) { if (repaint) update(); }

    bool m_bDrawDisabledBitmap = true;
    bool m_bIsFlat = true;
    bool m_bMouseOnButton = false;
    bool m_bLostFocusWhenDisabled = false;
    bool m_bDrawTransparent = false;
    bool m_bIsDefault = false;
    bool m_bIsCheckBox = false;
    int m_byAlign = ST_ALIGN_HORIZ;
    bool m_bDrawBorder = true;
    bool m_bDrawFlatFocus = false;
    std::array<COLORREF, BTNST_MAX_COLORS> m_crColors{};
    QPointer<QObject> m_hParentWndMenu;
    bool m_bMenuDisplayed = false;
    std::unique_ptr<QMenu> m_hMenu;
    std::optional<QCursor> m_hCursor;
    QString m_tipText;
    bool m_tipActive = false;
    QPixmap m_parentBackground;
    bool m_bAlwaysTrack = true;
    int m_nCheck = 0;
    int m_nTypeStyle = 15;
    QString m_szURL;
    std::array<Image, 2> m_icons;
    std::array<Image, 2> m_bitmaps;
};
