#pragma once
// The screenshot overlay: the screen frozen in a full-screen topmost window,
// a rectangle the user draws and adjusts on it, the colour under the cursor
// and the selection's coordinates, and on OK (or a double click inside the
// selection) the rectangle saved as a BMP in the per-user Pictures folder,
// put on the clipboard and uploaded as a document. Esc and a right click drop
// the selection first and close the overlay the second time.

#include "CCaptureHintEdit.h"
#include "CRectTracker.h"
#include "CatchScreenRules.h"

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <functional>

class QPushButton;

class CCatchScreenDlg : public QDialog
{
    Q_OBJECT

public:
    struct Host {
        QString picturesFolder;
        QString displayName;
        uint32_t userId = 0;
        std::function<int()> nextTransferId;
        // Uploads the saved picture as a document.
        std::function<void(const QString& path)> upload;
        std::function<void(const QString& text)> message;
    };

    CCatchScreenDlg(QImage frozen, Host host, QWidget* parent = nullptr);

    // The whole screen as it is now (X11, else Qt's screen grab).
    static QImage TakeFrozenScreen();
    // The rectangle clipped to the screen; a null image for an empty one. A
    // copy from the frozen picture also goes to the clipboard.
    QImage CopyScreenRect(const CRectTracker::Rect& rect, bool fromFrozen);
    // A 24-bit BMP (54-byte header, bottom-up rows padded to 4 bytes).
    static bool SaveBitmap(const QImage& image, const QString& path);
    // False when nothing was saved (no selection, or the file could not be
    // written, which is said); nothing goes up then.
    bool SaveAndUpload();

    CatchScreenRules::State State() const;
    const CRectTracker& Tracker() const { return m_tracker; }
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }
    CCaptureHintEdit* HintEdit() const { return m_pHint; }
    // What the box beside the cursor shows while the button is down; empty
    // while it is not drawn.
    QStringList SelectionBoxLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateHint(QPoint point);
    void DropSelection();
    void ShowButtons(bool show);
    void DrawSelectionBox(class QPainter& painter, QPoint cursor) const;
    void OnOk();

    int m_nScreenWidth;
    int m_nScreenHeight;
    bool m_bButtonDown = false;
    bool m_bDragging = false;
    bool m_bSelection = false;
    QPoint m_start;
    QPoint m_cursor;
    CRectTracker m_tracker;
    CCaptureHintEdit* m_pHint;
    QImage m_frozen;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
    Host m_host;
    QString m_lastColour;
};
