/*
 * Edits two caption lines and hands each ticked one to the media devices object. Both lines run
 * through the same methods: a LineIds table names the controls of one line, a CaptionLine holds
 * its state, and the upper flag picks the few steps that differ. A user's change travels from a
 * widget signal, through a handler set up in Connect, to Refresh and, for a shown line, on to
 * Send. Handlers for ticks, lists, fonts and colours store their value in the line before calling
 * Refresh, because Refresh itself rereads only the text and the two numbers.
 */
#include "CSettab2Dlg.h"

#include "CButtonEx.h"
#include "CaptionFontDialog.h"
#include "CMediaDevices.h"
#include "CSpinButtonCtrl.h"
#include "LanguageTexts.h"
#include "SkinKit.h"
#include "SkinnedText.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace {

using Dlg = CSettab2Dlg;
using Kind = DialogControlKind;

// The Part's template, with the check boxes, the font and defaults buttons and
// the lower title widened for the longer English and Japanese texts.
constexpr std::array kControls = {
    DialogControl{Dlg::IDC_UP_GROUP, Kind::GroupBox, 15, 7, 250, 142},
    DialogControl{Dlg::IDC_UP_TITLE, Kind::Static, 20, 15, 46, 14},
    DialogControl{Dlg::IDC_UP_SHOW, Kind::CheckBox, 72, 16, 115, 10, "", DCS_AUTOCHECK},
    DialogControl{Dlg::IDC_UP_DEFAULTS, Kind::PushButton, 189, 16, 70, 14},
    DialogControl{Dlg::IDC_UP_FONT, Kind::PushButton, 35, 38, 60, 16},
    DialogControl{Dlg::IDC_ALIGN_LABEL, Kind::Static, 144, 42, 49, 12},
    // Drop-down lists: the template height of a list is its open height; closed it is one line.
    DialogControl{Dlg::IDC_ALIGN, Kind::ComboBox, 196, 40, 51, 14},
    DialogControl{Dlg::IDC_UP_TEXT, Kind::Edit, 19, 60, 229, 42},
    DialogControl{Dlg::IDC_UP_COLOR_LABEL, Kind::Static, 23, 110, 38, 14},
    DialogControl{Dlg::IDC_UP_COLOR, Kind::Custom, 65, 108, 16, 14},
    DialogControl{Dlg::IDC_UP_TRANSPARENT, Kind::CheckBox, 23, 127, 65, 10, "", DCS_AUTOCHECK},
    DialogControl{Dlg::IDC_UP_POS_LABEL, Kind::Static, 115, 113, 38, 14},
    DialogControl{Dlg::IDC_UP_POS, Kind::Edit, 157, 111, 60, 14, "", DCS_NUMBER},
    DialogControl{Dlg::IDC_UP_POS_SPIN, Kind::Custom, 217, 111, 11, 14},
    DialogControl{Dlg::IDC_UP_HEIGHT_LABEL, Kind::Static, 116, 134, 38, 14},
    DialogControl{Dlg::IDC_UP_HEIGHT, Kind::Edit, 157, 131, 60, 14, "", DCS_NUMBER},
    DialogControl{Dlg::IDC_UP_HEIGHT_SPIN, Kind::Custom, 217, 131, 11, 14},
    DialogControl{Dlg::IDC_DOWN_GROUP, Kind::GroupBox, 15, 162, 251, 150},
    DialogControl{Dlg::IDC_DOWN_TITLE, Kind::Static, 23, 169, 49, 12},
    DialogControl{Dlg::IDC_DOWN_SHOW, Kind::CheckBox, 73, 169, 115, 10, "", DCS_AUTOCHECK},
    DialogControl{Dlg::IDC_DOWN_DEFAULTS, Kind::PushButton, 190, 184, 70, 14},
    DialogControl{Dlg::IDC_DOWN_FONT, Kind::PushButton, 36, 187, 60, 16},
    DialogControl{Dlg::IDC_DOWN_TEXT, Kind::Edit, 19, 209, 230, 34},
    DialogControl{Dlg::IDC_DOWN_COLOR_LABEL, Kind::Static, 21, 248, 32, 14},
    DialogControl{Dlg::IDC_DOWN_COLOR, Kind::Custom, 67, 248, 15, 14},
    DialogControl{Dlg::IDC_SPEED_LABEL, Kind::Static, 141, 248, 46, 13},
    DialogControl{Dlg::IDC_SPEED, Kind::ComboBox, 192, 248, 42, 14},
    DialogControl{Dlg::IDC_DOWN_POS_LABEL, Kind::Static, 114, 263, 39, 14},
    DialogControl{Dlg::IDC_DOWN_POS, Kind::Edit, 157, 268, 56, 14, "", DCS_NUMBER},
    DialogControl{Dlg::IDC_DOWN_POS_SPIN, Kind::Custom, 213, 268, 11, 14},
    DialogControl{Dlg::IDC_DOWN_TRANSPARENT, Kind::CheckBox, 24, 277, 63, 10, "", DCS_AUTOCHECK},
    DialogControl{Dlg::IDC_DOWN_HEIGHT_LABEL, Kind::Static, 115, 283, 38, 13},
    DialogControl{Dlg::IDC_DOWN_HEIGHT, Kind::Edit, 157, 284, 56, 14, "", DCS_NUMBER},
    DialogControl{Dlg::IDC_DOWN_HEIGHT_SPIN, Kind::Custom, 213, 285, 11, 14},
};

const DialogTemplate kTemplate{Dlg::IDD, 283, 323, "MS Shell Dlg", 8, kControls};

// One range serves position and height of both lines. The defaults below (12, 100, 9 and 9) must
// stay inside it: SetPos would clamp a larger default on screen, and the next Refresh would then
// replace the line's value with the clamped one.
constexpr int kSpinLower = 1;
constexpr int kSpinUpper = 100;
constexpr int kSwatchStates = 6;

// The defaults of each line; the text and the shown state are not among them.
struct LineDefaults {
    const char* fontFace;
    int fontSize;
    COLORREF fontColor;
    COLORREF backColor;
    int choice; // alignment code (upper) or speed (lower)
    int height;
    int position;
};
// Choice 1 here and choice 0 below both stand for the first list row, since the alignment code is
// the row plus one and the speed is the row itself. ResetDefaults selects row 0 outright, so a
// different choice here needs a matching row there.
constexpr LineDefaults kUpperDefaults{"System", 5, RGB(84, 84, 84), RGB(255, 0, 0), 1, 12, 100};
constexpr LineDefaults kLowerDefaults{"宋体", 5, RGB(84, 84, 84), RGB(255, 0, 0), 0, 9, 9};

// The lower line's mode the media client expects with every lower caption.
constexpr int kLowerScrollMode = 1;

} // namespace

// The control numbers of one line, which let the shared methods work on either. The tables below
// fill it by position, and all its fields are int, so a swapped pair still compiles and binds the
// wrong control; keep both tables in this field order. It is declared in the public part of the
// class so that those constants can name it.
struct CSettab2Dlg::LineIds {
    int show, transparent, text, font, swatch, defaults, list, positionSpin, position, heightSpin, height;
};

namespace {
constexpr CSettab2Dlg::LineIds kUpperIds{Dlg::IDC_UP_SHOW, Dlg::IDC_UP_TRANSPARENT, Dlg::IDC_UP_TEXT, Dlg::IDC_UP_FONT,
                                         Dlg::IDC_UP_COLOR, Dlg::IDC_UP_DEFAULTS, Dlg::IDC_ALIGN, Dlg::IDC_UP_POS_SPIN,
                                         Dlg::IDC_UP_POS, Dlg::IDC_UP_HEIGHT_SPIN, Dlg::IDC_UP_HEIGHT};
constexpr CSettab2Dlg::LineIds kLowerIds{
    Dlg::IDC_DOWN_SHOW,     Dlg::IDC_DOWN_TRANSPARENT, Dlg::IDC_DOWN_TEXT,     Dlg::IDC_DOWN_FONT,
    Dlg::IDC_DOWN_COLOR,    Dlg::IDC_DOWN_DEFAULTS,    Dlg::IDC_SPEED,         Dlg::IDC_DOWN_POS_SPIN,
    Dlg::IDC_DOWN_POS,      Dlg::IDC_DOWN_HEIGHT_SPIN, Dlg::IDC_DOWN_HEIGHT};
} // namespace

CSettab2Dlg::CSettab2Dlg(CMediaDevices& devices, QWidget* parent)
    : CDialogBase(kTemplate, parent)
    , m_devices(devices)
{
    // A click on a font button looks this function up at that moment, so a replacement set after
    // construction takes effect. An empty function makes the button do nothing.
    m_chooseFont = [this](QFont& font, COLORREF& color) { return CaptionFontDialog::Choose(this, font, color); };
    // The template lists these entries as Custom, so the factories decide their widget class.
    // OnInitDialog and the shared methods fetch them as CSpinButtonCtrl and CButtonEx, so the
    // types made here must match those lookups.
    for (int id : {IDC_UP_POS_SPIN, IDC_UP_HEIGHT_SPIN, IDC_DOWN_POS_SPIN, IDC_DOWN_HEIGHT_SPIN})
        SetControlFactory(id, [](const DialogControl&, QWidget* p) { return new CSpinButtonCtrl(p); });
    for (int id : {IDC_UP_COLOR, IDC_DOWN_COLOR})
        SetControlFactory(id, [](const DialogControl&, QWidget* p) { return new CButtonEx(p); });
}

// The order matters after the skinning: the lists need their rows before a reset can select one,
// the spins need buddy and range before a reset sets their numbers, and the handlers come last so
// that filling the controls cannot set them off.
bool CSettab2Dlg::OnInitDialog()
{
    dsSkinWindow(this, 102, QStringLiteral("borderchilddialog"), 0);
    for (int id : {IDC_UP_SHOW, IDC_UP_TRANSPARENT, IDC_DOWN_SHOW, IDC_DOWN_TRANSPARENT})
        dsSkinWindow(GetDlgItem(id), 104, QStringLiteral("checkme.button"), 1);
    for (int id : {IDC_UP_TITLE, IDC_ALIGN_LABEL, IDC_UP_COLOR_LABEL, IDC_UP_POS_LABEL, IDC_UP_HEIGHT_LABEL,
                   IDC_DOWN_TITLE, IDC_DOWN_COLOR_LABEL, IDC_SPEED_LABEL, IDC_DOWN_POS_LABEL, IDC_DOWN_HEIGHT_LABEL})
        dsSkinWindow(GetDlgItem(id), 106, QString(), 1);
    for (int id : {IDC_UP_DEFAULTS, IDC_DOWN_DEFAULTS})
        dsSkinWindow(GetDlgItem(id), 103, QStringLiteral("button"), 1);
    for (int id : {IDC_UP_FONT, IDC_DOWN_FONT}) {
        dsSkinWindow(GetDlgItem(id), 103, QStringLiteral("specialborder.button"), 1);
        dsSetDrawItemValue(GetDlgItem(id), QStringLiteral("specialborder.image"), QStringLiteral("button.font"), 1);
    }
    for (int id : {IDC_UP_GROUP, IDC_DOWN_GROUP})
        dsSkinWindow(GetDlgItem(id), 113, QString(), 1);
    for (int id : {IDC_ALIGN, IDC_SPEED})
        dsSkinWindow(GetDlgItem(id), 110, QString(), 1);
    for (int id : {IDC_UP_POS_SPIN, IDC_UP_HEIGHT_SPIN, IDC_DOWN_POS_SPIN, IDC_DOWN_HEIGHT_SPIN})
        dsSkinWindow(GetDlgItem(id), 116, QString(), 1);
    ApplyLanguage();
    // SetBuddy first writes the spin's initial 0 into the edit; SetRange then reads it back and
    // raises it to 1. The resets below replace that with the real defaults.
    for (const LineIds* ids : {&kUpperIds, &kLowerIds}) {
        for (auto [spinId, editId] : {std::pair{ids->positionSpin, ids->position}, std::pair{ids->heightSpin, ids->height}}) {
            auto* spin = GetControl<CSpinButtonCtrl>(spinId);
            spin->SetBuddy(GetControl<QLineEdit>(editId));
            spin->SetRange(kSpinLower, kSpinUpper);
        }
    }
    ResetUpperDefaults();
    ResetLowerDefaults();
    Connect(kUpperIds, m_upper, true);
    Connect(kLowerIds, m_lower, false);
    return true;
}

// Wires the controls of one line. The handlers outlive this call, which is fine for line because
// it refers to a member of the page, and the page as context object ends the connections with
// itself. They must not capture ids by reference without the same guarantee; now it is read only
// while connecting.
void CSettab2Dlg::Connect(const LineIds& ids, CaptionLine& line, bool upper)
{
    // The clicked signal comes from the user, not from setChecked, so code may set a box without
    // sending a caption. The shown flag is stored before Refresh, which sends nothing for a hidden
    // line.
    connect(GetControl<QCheckBox>(ids.show), &QCheckBox::clicked, this, [this, &line, upper](bool checked) {
        line.shown = checked;
        if (checked) {
            Refresh(upper);
        } else if (upper) {
            m_devices.HideTopCaption();
        } else {
            m_devices.HideBottomCaption();
        }
    });
    connect(GetControl<QCheckBox>(ids.transparent), &QCheckBox::clicked, this, [this, &line, upper](bool checked) {
        line.transparent = checked;
        Refresh(upper);
    });
    // Each keystroke refreshes the line, so a shown caption follows the typing. Numbers arrive
    // later, on an arrow click or when editing ends.
    connect(GetControl<QLineEdit>(ids.text), &QLineEdit::textChanged, this, [this, upper] { Refresh(upper); });
    for (int spin : {ids.positionSpin, ids.heightSpin})
        connect(GetControl<CSpinButtonCtrl>(spin), &CSpinButtonCtrl::PositionChanged, this, [this, upper] { Refresh(upper); });
    // The activated signal is raised for a choice by the user, not when ApplyLanguage refills the
    // list. Picking the third row stores alignment 3 in the upper line but speed 2 in the lower.
    connect(GetControl<QComboBox>(ids.list), &QComboBox::activated, this, [this, &line, upper](int index) {
        if (upper)
            line.align = index + 1;
        else
            line.speed = index;
        Refresh(upper);
    });
    connect(GetControl<QPushButton>(ids.defaults), &QPushButton::clicked, this,
            [this, upper] { upper ? ResetUpperDefaults() : ResetLowerDefaults(); });
    // Both variables only carry the result out; they are passed on when the chooser returns true,
    // so cancelling leaves the line as it was.
    connect(GetControl<QPushButton>(ids.font), &QPushButton::clicked, this, [this, upper] {
        QFont font;
        COLORREF color = 0;
        if (m_chooseFont && m_chooseFont(font, color))
            upper ? SetUpperFont(font, color) : SetLowerFont(font, color);
    });
    connect(GetControl<QPushButton>(ids.swatch), &QPushButton::clicked, this, [this, upper] {
        const QColor color = QColorDialog::getColor(Qt::black, this);
        // A cancelled colour dialog returns an invalid colour, and the old background then stays.
        if (color.isValid()) {
            const COLORREF value = RGB(color.red(), color.green(), color.blue());
            upper ? SetUpperBackColor(value) : SetLowerBackColor(value);
        }
    });
}

// Sets all texts from the language globals. It can run again later, because it keeps the selected
// rows and touches no caption state.
void CSettab2Dlg::ApplyLanguage()
{
    const std::pair<int, const QString*> labels[] = {
        {IDC_UP_TITLE, &g_BannerTitle},      {IDC_ALIGN_LABEL, &g_Align},         {IDC_UP_COLOR_LABEL, &g_ColorLabel},
        {IDC_UP_POS_LABEL, &g_PosLabel},     {IDC_UP_HEIGHT_LABEL, &g_HeightLabel}, {IDC_DOWN_TITLE, &g_WordTitle},
        {IDC_DOWN_COLOR_LABEL, &g_ColorLabel}, {IDC_SPEED_LABEL, &g_word_speed},  {IDC_DOWN_POS_LABEL, &g_PosLabel},
        {IDC_DOWN_HEIGHT_LABEL, &g_HeightLabel},
    };
    for (const auto& [id, text] : labels)
        GetControl<QLabel>(id)->setText(*text);
    for (int id : {IDC_UP_SHOW, IDC_DOWN_SHOW})
        SetSkinnedText(GetDlgItem(id), QStringLiteral("checkme.text"), g_ShowToVideo);
    for (int id : {IDC_UP_TRANSPARENT, IDC_DOWN_TRANSPARENT})
        SetSkinnedText(GetDlgItem(id), QStringLiteral("checkme.text"), g_Transparent);
    for (int id : {IDC_UP_DEFAULTS, IDC_DOWN_DEFAULTS})
        SetSkinnedText(GetDlgItem(id), QStringLiteral("general.text"), g_SystemConfig);
    for (int id : {IDC_UP_FONT, IDC_DOWN_FONT})
        SetSkinnedText(GetDlgItem(id), QStringLiteral("specialborder.text"), g_TB_toolTip_fontTypeComboBox);
    // The row order carries meaning: Connect turns left, right, center into alignment 1, 2, 3 and
    // fast, middle, slow into speed 0, 1, 2. Reordering the rows changes what is sent.
    const std::pair<int, QStringList> lists[] = {
        {IDC_SPEED, {g_fast_speed, g_middle_speed, g_slow_speed}},
        {IDC_ALIGN, {g_Align_left, g_Align_right, g_Align_center}},
    };
    for (const auto& [id, texts] : lists) {
        auto* combo = GetControl<QComboBox>(id);
        // Clearing the list drops its selection, so the row is saved and put back. On the first
        // run the list is empty and the saved row is -1, which leaves nothing selected until the
        // reset picks row 0.
        const int selected = combo->currentIndex();
        combo->clear();
        combo->addItems(texts);
        combo->setCurrentIndex(selected);
    }
}

// Writes the defaults into the line and its controls together. The spins must be set too, because
// the next Refresh copies their numbers back over the line's height and position.
void CSettab2Dlg::ResetDefaults(const LineIds& ids, CaptionLine& line, bool upper)
{
    const LineDefaults& defaults = upper ? kUpperDefaults : kLowerDefaults;
    line.fontFace = defaults.fontFace;
    line.fontSize = defaults.fontSize;
    line.bold = line.italic = line.strike = line.underline = false;
    line.fontColor = defaults.fontColor;
    line.backColor = defaults.backColor;
    line.transparent = true;
    GetControl<QCheckBox>(ids.transparent)->setChecked(true);
    if (upper)
        line.align = defaults.choice;
    else
        line.speed = defaults.choice;
    GetControl<QComboBox>(ids.list)->setCurrentIndex(0);
    line.height = defaults.height;
    line.position = defaults.position;
    GetControl<CSpinButtonCtrl>(ids.heightSpin)->SetPos(line.height);
    GetControl<CSpinButtonCtrl>(ids.positionSpin)->SetPos(line.position);
    // The swatch takes its colour separately for state indexes 0 to 5, so all of them must be set
    // to keep it the same throughout.
    auto* swatch = GetControl<CButtonEx>(ids.swatch);
    for (int state = 0; state < kSwatchStates; ++state)
        swatch->SetColor(state, line.backColor, true);
}

void CSettab2Dlg::ResetUpperDefaults() { ResetDefaults(kUpperIds, m_upper, true); }
void CSettab2Dlg::ResetLowerDefaults() { ResetDefaults(kLowerIds, m_lower, false); }

// Copies a chosen font into the line. Weights from QFont::Bold upward count as bold and a
// semi-bold face does not, as the line holds only a yes or no.
void CSettab2Dlg::SetFont(CaptionLine& line, const QFont& font, COLORREF color, bool upper)
{
    line.fontColor = color;
    line.bold = font.weight() >= QFont::Bold;
    line.italic = font.italic();
    line.strike = font.strikeOut();
    line.underline = font.underline();
    // A 12 point font gives 120. A font sized in pixels reports -1 points, and the previous size
    // is then kept.
    line.fontSize = font.pointSize() > 0 ? font.pointSize() * 10 : line.fontSize; // tenths of a point
    line.fontFace = font.family().toStdString();
    Refresh(upper);
}

void CSettab2Dlg::SetUpperFont(const QFont& font, COLORREF color) { SetFont(m_upper, font, color, true); }
void CSettab2Dlg::SetLowerFont(const QFont& font, COLORREF color) { SetFont(m_lower, font, color, false); }

// Stores and shows the new background, then refreshes. The transparent flag is left alone and goes
// out beside the colour.
void CSettab2Dlg::SetBackColor(const LineIds& ids, CaptionLine& line, COLORREF color, bool upper)
{
    line.backColor = color;
    auto* swatch = GetControl<CButtonEx>(ids.swatch);
    for (int state = 0; state < kSwatchStates; ++state)
        swatch->SetColor(state, color, true);
    Refresh(upper);
}

void CSettab2Dlg::SetUpperBackColor(COLORREF color) { SetBackColor(kUpperIds, m_upper, color, true); }
void CSettab2Dlg::SetLowerBackColor(COLORREF color) { SetBackColor(kLowerIds, m_lower, color, false); }

// The common end of the handlers' changes. The line is brought up to date even while hidden, so
// ticking it later sends the current state.
void CSettab2Dlg::Refresh(bool upper)
{
    const LineIds& ids = upper ? kUpperIds : kLowerIds;
    CaptionLine& line = upper ? m_upper : m_lower;
    // The text is passed on as UTF-8, which is what toStdString produces.
    line.text = GetControl<QLineEdit>(ids.text)->text().toStdString();
    // The numbers the user sees, typed ones included.
    line.position = GetControl<CSpinButtonCtrl>(ids.positionSpin)->GetPos();
    line.height = GetControl<CSpinButtonCtrl>(ids.heightSpin)->GetPos();
    if (line.shown)
        Send(upper);
}

// Called by Refresh alone, after its check of the shown flag. The two calls order their arguments
// differently: alignment leads the upper one, while scroll mode and speed follow the text in the
// lower one. Italic, bold, strike and underline are neighbouring flags, so a swap would compile
// unnoticed.
void CSettab2Dlg::Send(bool upper)
{
    if (upper) {
        const CaptionLine& l = m_upper;
        m_devices.ShowTopCaption(l.align, l.italic, l.bold, l.strike, l.underline, l.fontSize, l.fontColor, l.fontFace,
                                 l.text, l.transparent, l.backColor, l.height, l.position);
    } else {
        const CaptionLine& l = m_lower;
        m_devices.ShowBottomCaption(l.italic, l.bold, l.strike, l.underline, l.fontSize, l.fontColor, l.fontFace, l.text,
                                    kLowerScrollMode, l.speed, l.transparent, l.backColor, l.height, l.position);
    }
}
