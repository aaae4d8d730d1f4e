#pragma once
// The caption page: two text lines drawn over the user's own video, each
// with its font, colours, transparency, height and position; the upper line
// has an alignment, the lower one a scrolling speed. A ticked line goes to
// the media client at once and again after every change; nothing is stored.

#include "CDialogBase.h"
#include "CaptionLine.h"
#include "Colorref.h"

class CMediaDevices;
class CSpinButtonCtrl;
#include <functional>

class QFont;

class CSettab2Dlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 149;
    enum : int {
        IDC_UP_POS_SPIN = 1129, IDC_UP_POS = 1137, IDC_UP_HEIGHT_SPIN = 1139, IDC_UP_HEIGHT = 1138,
        IDC_UP_SHOW = 1133, IDC_UP_TRANSPARENT = 1134, IDC_UP_TEXT = 1198, IDC_UP_FONT = 1218,
        IDC_UP_COLOR = 1219, IDC_UP_DEFAULTS = 1216, IDC_ALIGN = 1108,
        IDC_DOWN_POS_SPIN = 1152, IDC_DOWN_POS = 1150, IDC_DOWN_HEIGHT_SPIN = 1153, IDC_DOWN_HEIGHT = 1151,
        IDC_DOWN_SHOW = 1140, IDC_DOWN_TRANSPARENT = 1148, IDC_DOWN_TEXT = 1199, IDC_DOWN_FONT = 1142,
        IDC_DOWN_COLOR = 1143, IDC_DOWN_DEFAULTS = 1217, IDC_SPEED = 1132,
        IDC_UP_GROUP = 1224, IDC_DOWN_GROUP = 1225, IDC_UP_TITLE = 1227, IDC_ALIGN_LABEL = 1228,
        IDC_UP_COLOR_LABEL = 1226, IDC_UP_POS_LABEL = 1229, IDC_UP_HEIGHT_LABEL = 1230, IDC_DOWN_TITLE = 1231,
        IDC_DOWN_COLOR_LABEL = 1232, IDC_SPEED_LABEL = 1233, IDC_DOWN_POS_LABEL = 1235, IDC_DOWN_HEIGHT_LABEL = 1236,
    };

    explicit CSettab2Dlg(CMediaDevices& devices, QWidget* parent = nullptr);

    void ApplyLanguage() override;
    void ResetUpperDefaults();
    void ResetLowerDefaults();
    // What the font and colour dialogs hand over on OK; the font dialog also
    // chooses the text colour.
    void SetUpperFont(const QFont& font, COLORREF color);
    void SetLowerFont(const QFont& font, COLORREF color);
    void SetUpperBackColor(COLORREF color);
    void SetLowerBackColor(COLORREF color);

    // Runs the font dialog (CaptionFontDialog::Choose unless replaced, in tests).
    std::function<bool(QFont& font, COLORREF& color)> m_chooseFont;

    const CaptionLine& Upper() const { return m_upper; }
    const CaptionLine& Lower() const { return m_lower; }

    // The controls of one line.
    struct LineIds;

protected:
    bool OnInitDialog() override;

private:
    void Connect(const LineIds& ids, CaptionLine& line, bool upper);
    void ResetDefaults(const LineIds& ids, CaptionLine& line, bool upper);
    void SetFont(CaptionLine& line, const QFont& font, COLORREF color, bool upper);
    void SetBackColor(const LineIds& ids, CaptionLine& line, COLORREF color, bool upper);
    // Takes the line's text and the numbers its edits show, then sends it when shown.
    void Refresh(bool upper);
    void Send(bool upper);

    CMediaDevices& m_devices;
    CaptionLine m_upper;
    CaptionLine m_lower;
};
