#pragma once
// A dialog template as data: the dialog's size and font and, for each
// control, its id, kind and rectangle in dialog units. DialogBuilder turns a
// template into widgets.

#include <cstdint>
#include <span>

enum class DialogControlKind {
    PushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    Static,      // a text label
    Picture,     // a static that shows an image or a frame
    Edit,        // single line; DCS_MULTILINE makes it a text box
    ComboBox,
    ListBox,
    ListCtrl,    // report view: rows and columns
    TreeCtrl,
    Tab,
    Slider,
    Progress,
    Spin,
    Custom,      // created by a factory the dialog registers for the id
};

// Style bits of a control (our own small set, named after the Windows styles).
constexpr uint32_t DCS_HIDDEN = 0x0001;       // created hidden (no WS_VISIBLE)
constexpr uint32_t DCS_DISABLED = 0x0002;     // WS_DISABLED
constexpr uint32_t DCS_PASSWORD = 0x0004;     // ES_PASSWORD
constexpr uint32_t DCS_READONLY = 0x0008;     // ES_READONLY
constexpr uint32_t DCS_MULTILINE = 0x0010;    // ES_MULTILINE
constexpr uint32_t DCS_NUMBER = 0x0020;       // ES_NUMBER
constexpr uint32_t DCS_DEFAULT = 0x0040;      // BS_DEFPUSHBUTTON
constexpr uint32_t DCS_VERTICAL = 0x0080;     // vertical slider / progress
constexpr uint32_t DCS_AUTOCHECK = 0x0100;    // BS_AUTOCHECKBOX / BS_AUTORADIOBUTTON
constexpr uint32_t DCS_GROUP = 0x0200;        // WS_GROUP: starts a new radio group

struct DialogControl {
    int id;
    DialogControlKind kind;
    int x, y, cx, cy;          // dialog units
    const char* text = "";     // UTF-8; most texts come from the language table later
    uint32_t style = 0;
};

struct DialogTemplate {
    int id;
    int cx, cy;                // dialog units
    const char* fontFamily;    // UTF-8, e.g. "宋体"
    int fontPointSize;
    std::span<const DialogControl> controls;
    const char* title = "";
};
