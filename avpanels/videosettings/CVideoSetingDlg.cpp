/*
 * Dialog for the video filters and the four colour sliders, applied to the media client as soon as
 * the user changes them. Slider moves update the read-only edits, and the colour values are then
 * read back from those edits, so the text has to be refreshed before anything is sent. Stored
 * settings pass through VideoConfig in both directions: loading fills the controls and the client,
 * closing saves what the controls show. Loading needs the controls, so they must exist before
 * LoadVideoConfig is called.
 */
#include "CVideoSetingDlg.h"

#include "IMeetingCore.h"
#include "LanguageTexts.h"
#include "RtmpClient.h"
#include "SkinKit.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <array>

namespace {

using K = DialogControlKind;
using D = CVideoSetingDlg;

// One row of the colour part: label, slider and value edit.
struct SliderRow
{
    VideoConfig::Slider slider;
    int labelId;
    int editId;
    const char* labelName;
    const char* editName;
    // A pointer to the global text, not a copy, so ApplyLanguage picks up the words of a newly
    // loaded language.
    const QString* text;
};

// The order must match the VideoConfig::Slider values, because ValueText and UpdateValueText use
// the enumerator as an index into this table.
const std::array kSliderRows = {
    SliderRow{VideoConfig::BRIGHTNESS, D::IDC_BRIGHTNESS_LABEL, D::IDC_BRIGHTNESS_EDIT, "Static_Brightness",
              "Edit_Brightness", &g_Video_label_Brightness},
    SliderRow{VideoConfig::CONTRAST, D::IDC_CONTRAST_LABEL, D::IDC_CONTRAST_EDIT, "Static_Contrast",
              "Edit_Contrast", &g_Video_label_Contrast},
    SliderRow{VideoConfig::SATURATION, D::IDC_SATURATION_LABEL, D::IDC_SATURATION_EDIT, "Static_Saturation",
              "Edit_Saturation", &g_Video_label_Saturation},
    SliderRow{VideoConfig::TONE, D::IDC_TONE_LABEL, D::IDC_TONE_EDIT, "Static_Tone", "Edit_Tone",
              &g_Video_label_Tone},
};

// The check boxes' labels, in the filter table's order.
const std::array<const QString*, 11> kFilterTexts = {
    &g_Video_label_AdaptiveNoise,  &g_Video_label_Monochrome,    &g_Video_label_TransverseInhibiton,
    &g_Video_label_Negative,       &g_Video_label_GradientNoise, &g_Video_label_Brightness,
    &g_Video_label_StrongNoise,    &g_Video_label_FlipHorizontal, &g_Video_label_ImageEnhancement,
    &g_Video_label_FilpVertical,   &g_Video_label_EdgeEnhancement,
};

// The names in the cells must be the ones RecalcLayout registers with AddWidget. A control renamed
// on one side only would lose its place.
constexpr std::array kLayoutRows = {
    "EvaLayout,4,2,8,8",
    "zzz,60,150,20,120,60,",
    "10,,,,,,",
    "20,Static_Brightness,Slider_Brightness,-,-,Edit_Brightness,",
    "20,Static_Contrast,Slider_Contrast,-,-,Edit_Contrast,",
    "20,Static_Saturation,Slider_Saturation,-,-,Edit_Saturation,",
    "20,Static_Tone,Slider_Tone,-,-,Edit_Tone,",
    "20,,,,,DefaultBtn,",
    "20,,AdaptiveNoise,,Monochrome,,",
    "20,,TransverseInhibiton,,Negative,,",
    "20,,GradientNoise,,Brightness,,",
    "20,,StrongNoise,,FlipHorizontal,,",
    "20,,ImageEnhancement,,FilpVertical,,",
    "20,,EdgeEnhancement,,,,",
    "20,,,,,OkBtn,",
};

// The size is exact: 4 rows of 3 controls, the defaults button, 11 filter boxes and the closing
// button make 26. Another slider or filter needs a larger array here and in kControls.
std::array<DialogControl, 26> MakeControls()
{
    std::array<DialogControl, 26> controls{};
    size_t n = 0;
    int y = 10;
    for (const SliderRow& row : kSliderRows) {
        controls[n++] = {row.labelId, K::Static, 4, y, 40, 12};
        controls[n++] = {VideoConfig::Sliders()[row.slider].controlId, K::Slider, 46, y, 150, 12};
        controls[n++] = {row.editId, K::Edit, 200, y, 40, 12, "", DCS_READONLY};
        y += 15;
    }
    controls[n++] = {D::IDC_DEFAULTS, K::PushButton, 200, y, 40, 14};
    y += 17;
    for (size_t i = 0; i < VideoConfig::Filters().size(); ++i) {
        // Filters fill two columns, left to right. With y at 87 after the sliders and the defaults
        // button, slot 3 gets column 1 and row 1: x 146, y 102.
        const int column = static_cast<int>(i % 2);
        controls[n++] = {VideoConfig::Filters()[i].controlId, K::CheckBox, 46 + column * 100,
                         y + static_cast<int>(i / 2) * 15, 95, 12, "", DCS_AUTOCHECK};
    }
    // The closing button carries IDCANCEL, although the layout calls it OkBtn and it shows the OK
    // text.
    controls[n++] = {IDCANCEL, K::PushButton, 200, y + 95, 40, 14};
    return controls;
}

// Must stay above kTemplate, which is built from it; objects in one source file are initialised in
// order of definition.
const std::array<DialogControl, 26> kControls = MakeControls();
const DialogTemplate kTemplate{D::IDD, 260, 220, "MS Shell Dlg", 9, kControls};

} // namespace

// Only a reference to the core is kept, so the core has to outlive the dialog.
CVideoSetingDlg::CVideoSetingDlg(IMeetingCore& core, QWidget* parent) : CDialogBase(kTemplate, parent), m_core(core)
{
}

CVideoSetingDlg::~CVideoSetingDlg() = default;

bool CVideoSetingDlg::OnInitDialog()
{
    dsSkinWindow(this, SKIN_DIALOG_SHEET, QStringLiteral("dialogsheet"), 1);
    const auto& filters = VideoConfig::Filters();
    for (size_t i = 0; i < filters.size(); ++i) {
        auto* box = GetControl<QCheckBox>(filters[i].controlId);
        dsSkinWindow(box, SKIN_CHECKBOX, QStringLiteral("checkme.button"), 1);
        // Captured by value, so each box reports its own table slot after the loop has ended.
        const int slot = static_cast<int>(i);
        connect(box, &QAbstractButton::clicked, this, [this, slot] { OnFilterClicked(slot); });
    }
    ApplyLanguage();
    for (const SliderRow& row : kSliderRows) {
        const VideoSliderEntry& entry = VideoConfig::Sliders()[row.slider];
        QAbstractSlider* slider = Slider(row.slider);
        slider->blockSignals(true);
        slider->setRange(entry.minimum, entry.maximum);
        slider->setValue(entry.defaultPosition);
        // With signals blocked, nobody is told of the start position, so UpdateValueText below
        // fills the edit by hand.
        slider->blockSignals(false);
        GetControl<QLineEdit>(row.editId)->setReadOnly(true);
        const VideoConfig::Slider which = row.slider;
        // Connected only after the start position is set, so opening the dialog sends no colour
        // values to the client.
        connect(slider, &QAbstractSlider::valueChanged, this, [this, which] { OnSliderMoved(which); });
        UpdateValueText(row.slider);
    }
    connect(GetControl<QAbstractButton>(IDC_DEFAULTS), &QAbstractButton::clicked, this, [this] { OnDefaults(); });
    connect(GetControl<QAbstractButton>(IDCANCEL), &QAbstractButton::clicked, this, [this] { OnCancel(); });
    RecalcLayout();
    return true;
}

void CVideoSetingDlg::ApplyLanguage()
{
    // A language change can arrive before the controls exist. OnInitDialog also calls this itself,
    // possibly before the dialog counts as initialised, so the presence of a button is accepted as
    // well.
    if (!IsInitialized() && !GetDlgItem(IDC_DEFAULTS))
        return;
    setWindowTitle(g_Video_label_Setting);
    dsSetDrawItemValue(GetDlgItem(IDC_DEFAULTS), QStringLiteral("general.text"), g_SystemConfig);
    dsSetDrawItemValue(GetDlgItem(IDCANCEL), QStringLiteral("general.text"), g_MRC_alert_ok);
    const auto& filters = VideoConfig::Filters();
    for (size_t i = 0; i < filters.size(); ++i)
        dsSetDrawItemValue(GetDlgItem(filters[i].controlId), QStringLiteral("checkme.text"), *kFilterTexts[i]);
    for (const SliderRow& row : kSliderRows)
        GetControl<QLabel>(row.labelId)->setText(*row.text);
}

void CVideoSetingDlg::OnSize(int, int, int)
{
    RecalcLayout();
}

void CVideoSetingDlg::RecalcLayout()
{
    // A size event before the controls are created has nothing to lay out.
    if (!GetDlgItem(IDC_DEFAULTS))
        return;
    // Widgets and rows are registered anew on each pass, so the old entries have to go first or
    // they would pile up with every resize.
    m_Layout.RemoveAllWidgets();
    m_LayoutTable.Clear();
    for (const SliderRow& row : kSliderRows) {
        m_Layout.AddWidget(row.labelName, GetDlgItem(row.labelId));
        m_Layout.AddWidget(VideoConfig::Sliders()[row.slider].key, Slider(row.slider));
        m_Layout.AddWidget(row.editName, GetDlgItem(row.editId));
    }
    m_Layout.AddWidget("DefaultBtn", GetDlgItem(IDC_DEFAULTS));
    for (const VideoFilterEntry& filter : VideoConfig::Filters())
        m_Layout.AddWidget(filter.key, GetDlgItem(filter.controlId));
    m_Layout.AddWidget("OkBtn", GetDlgItem(IDCANCEL));
    for (const char* row : kLayoutRows)
        m_LayoutTable.AddRow(row);
    m_Layout.SetLayout(m_LayoutTable);
    m_Layout.DoLayout(width(), height());
}

QAbstractSlider* CVideoSetingDlg::Slider(VideoConfig::Slider slider) const
{
    return GetControl<QAbstractSlider>(VideoConfig::Sliders()[slider].controlId);
}

QString CVideoSetingDlg::ValueText(VideoConfig::Slider slider) const
{
    auto* edit = GetControl<QLineEdit>(kSliderRows[slider].editId);
    // Without the edit control the result is an empty text.
    return edit ? edit->text() : QString();
}

void CVideoSetingDlg::UpdateValueText(VideoConfig::Slider slider)
{
    if (auto* edit = GetControl<QLineEdit>(kSliderRows[slider].editId))
        edit->setText(VideoConfig::ShownValue(slider, Slider(slider)->value()));
}

void CVideoSetingDlg::ApplyVideoFilter(int index, int checkState, int reserved)
{
    CRtmpClient* client = m_core.MediaClient();
    if (!client)
        return;
    // Only state 1 switches a filter on; any other value, not just 0, switches it off.
    if (checkState == 1)
        client->EnableVideoFilter(index, reserved);
    else
        client->DisableVideoFilter(index, reserved);
}

void CVideoSetingDlg::ApplyColorAdjust()
{
    CRtmpClient* client = m_core.MediaClient();
    if (!client)
        return;
    // The values travel as the edits show them, with their precision.
    client->SetColorAdjust(0, VideoConfig::ColorAdjust(ValueText(VideoConfig::TONE), ValueText(VideoConfig::SATURATION),
                                                       ValueText(VideoConfig::BRIGHTNESS),
                                                       ValueText(VideoConfig::CONTRAST)));
}

void CVideoSetingDlg::ResetColorAdjust()
{
    // A freshly constructed configuration supplies the default positions. The filter boxes are not
    // touched.
    VideoConfig defaults;
    for (const SliderRow& row : kSliderRows) {
        QAbstractSlider* slider = Slider(row.slider);
        // Unblocked, each setValue that moves a slider would run OnSliderMoved and send a
        // half-reset mix of old and new values.
        slider->blockSignals(true);
        slider->setValue(defaults.SliderPosition(row.slider));
        slider->blockSignals(false);
        UpdateValueText(row.slider);
    }
    ApplyColorAdjust();
}

void CVideoSetingDlg::OnFilterClicked(int filterSlot)
{
    const VideoFilterEntry& filter = VideoConfig::Filters()[static_cast<size_t>(filterSlot)];
    // Qt has already toggled the box when clicked arrives, so this reads the new state.
    const bool checked = GetControl<QCheckBox>(filter.controlId)->isChecked();
    ApplyVideoFilter(filter.filterIndex, checked ? 1 : 0, 0);
}

void CVideoSetingDlg::OnSliderMoved(VideoConfig::Slider slider)
{
    // The text goes first because ApplyColorAdjust reads the edits; the other way round the client
    // would get the previous value.
    UpdateValueText(slider);
    ApplyColorAdjust();
}

void CVideoSetingDlg::OnDefaults()
{
    ResetColorAdjust();
    ApplyColorAdjust();
}

// Collects the settings from the controls, not from a stored copy, so it gives whatever the dialog
// shows at that moment.
VideoConfig CVideoSetingDlg::CurrentConfig() const
{
    VideoConfig config;
    for (const VideoFilterEntry& filter : VideoConfig::Filters())
        config.SetFilterState(filter.key, GetControl<QCheckBox>(filter.controlId)->isChecked() ? 1 : 0);
    for (const SliderRow& row : kSliderRows)
        config.SetSliderPosition(row.slider, Slider(row.slider)->value());
    return config;
}

// Puts a configuration into the controls and the client. With filters false, boxes and client
// filters stay as they are and only the colour part is applied.
void CVideoSetingDlg::ApplyConfig(const VideoConfig& config, bool filters)
{
    if (filters) {
        // Walks the keys in file order and looks each one up in the table, so the client receives
        // the filter calls in that order, not in the order of the boxes.
        for (const char* key : VideoConfig::FileOrder()) {
            for (const VideoFilterEntry& filter : VideoConfig::Filters()) {
                // The string_view makes this a comparison of text; two plain char pointers would
                // compare addresses.
                if (std::string_view(filter.key) != key)
                    continue;
                const int state = config.FilterState(key);
                // setChecked does not emit clicked, so OnFilterClicked stays silent and the call
                // below is the only one for this filter.
                GetControl<QCheckBox>(filter.controlId)->setChecked(state == 1);
                ApplyVideoFilter(filter.filterIndex, state, 0);
            }
        }
    }
    for (const SliderRow& row : kSliderRows) {
        QAbstractSlider* slider = Slider(row.slider);
        slider->blockSignals(true);
        slider->setValue(config.SliderPosition(row.slider));
        slider->blockSignals(false);
    }
    for (const SliderRow& row : kSliderRows)
        UpdateValueText(row.slider);
    // Sent once, after all four edits are current, so the client never sees a partly loaded set.
    ApplyColorAdjust();
}

void CVideoSetingDlg::LoadVideoConfig()
{
    const AMFVariant stored = m_core.LoadProfile(QString::fromLatin1(kConfigFile));
    VideoConfig config;
    // A failed conversion means the half-filled config is not used; the colours go back to their
    // defaults instead.
    if (config.FromVariant(stored))
        ApplyConfig(config, true);
    else
        ResetColorAdjust(); // nothing sound stored: the filters stay as the media client has them
}

void CVideoSetingDlg::SaveVideoConfig()
{
    // Saved under the same profile name that LoadVideoConfig reads.
    const AMFVariant map = CurrentConfig().ToVariant();
    m_core.SaveProfile(QString::fromLatin1(kConfigFile), map);
}

// Closing always saves: there is no way out here that discards changes, which the client has
// received already. The dialog is only hidden, so its controls keep their state for the next time
// it is shown.
void CVideoSetingDlg::OnCancel()
{
    SaveVideoConfig();
    hide();
}
