#pragma once
// The prize-draw window (template 219). The meeting window opens it modeless
// for an attendee (not the draw host: no name cycling, nothing to press but
// Close while waiting) and tells it the result; it stays on screen until
// closed. The host's draw controls come with the draw page.

#include "CDialogBase.h"

#include <QString>

class CPrizeDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 219;
    enum : int {
        IDC_RESULT = 1400,
        IDC_CLOSE = 1402,
    };

    explicit CPrizeDlg(QWidget* parent = nullptr);
    ~CPrizeDlg() override;

    // The host draws; anybody else waits for the result.
    void SetDrawHost(bool host);
    bool IsDrawHost() const { return m_bDrawHost; }
    void ShowResult(const QString& text);
    QString ResultText() const { return m_strResult; }
    void ApplyLanguage() override;

protected:
    bool OnInitDialog() override;

private:
    bool m_bDrawHost = false;
    QString m_strResult;
};
