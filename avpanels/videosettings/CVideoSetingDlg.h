#pragma once
// The video adjustment dialog (template 222, modeless, created once): eleven
// on/off filters and four colour sliders for the own camera picture. Every
// change goes to the media client at once; the choices are written to
// "videoconfig_file.txt" only when the dialog is closed. UI thread only.

#include "CDialogBase.h"
#include "CEva.h"
#include "CEvaLayout.h"
#include "VideoConfig.h"

class IMeetingCore;
class QAbstractSlider;

class CVideoSetingDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 222;
    enum : int {
        IDC_DEFAULTS = 1163,
        IDC_BRIGHTNESS_LABEL = 1329,
        IDC_BRIGHTNESS_EDIT = 1330,
        IDC_CONTRAST_LABEL = 1331,
        IDC_CONTRAST_EDIT = 1332,
        IDC_SATURATION_LABEL = 1333,
        IDC_SATURATION_EDIT = 1334,
        IDC_TONE_LABEL = 1335,
        IDC_TONE_EDIT = 1147,
    };
    static constexpr const char* kConfigFile = "videoconfig_file.txt";

    explicit CVideoSetingDlg(IMeetingCore& core, QWidget* parent = nullptr);
    ~CVideoSetingDlg() override;

    void LoadVideoConfig();
    void SaveVideoConfig();
    void ApplyVideoFilter(int index, int checkState, int reserved);
    void ApplyColorAdjust();
    void ResetColorAdjust();
    void UpdateValueText(VideoConfig::Slider slider);
    void ApplyLanguage() override;
    void RecalcLayout();

    // What the controls hold now, as the file would store it.
    VideoConfig CurrentConfig() const;
    QAbstractSlider* Slider(VideoConfig::Slider slider) const;
    QString ValueText(VideoConfig::Slider slider) const;

    // A filter check box was clicked.
    void OnFilterClicked(int filterSlot);
    // A slider moved.
    void OnSliderMoved(VideoConfig::Slider slider);
    // Button 1163.
    void OnDefaults();

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    // Button 2, Esc and the close box: write the file and hide.
    void OnCancel() override;
    void OnOK() override {}

private:
    void ApplyConfig(const VideoConfig& config, bool filters);

    IMeetingCore& m_core;
    CEvaLayout m_Layout;
    CEva m_LayoutTable;
};
