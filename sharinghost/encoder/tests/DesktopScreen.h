#pragma once

#include <cstdint>
#include <vector>

// Realistic desktop frames, painted by Qt on its offscreen platform with
// anti-aliased DejaVu text at 96 dpi, the same pixels for the same size on the
// same Qt and FreeType: what a shared screen really shows, unlike the
// synthetic frames' random glyphs.
namespace DesktopScreen {

enum class Kind {
    Editor,          // source code with syntax colours, line numbers, menus
    Terminal,        // light monospace text on a dark background
    WebPage,         // headings, paragraphs, pictures and buttons
    Spreadsheet,     // a grid of figures with headers and coloured cells
    EditorScrolled,  // the editor moved up by kScrollLines lines (CopyRect)
};

// How far EditorScrolled is scrolled, and the pixels one line takes.
constexpr int kScrollLines = 3;
int EditorLineHeight();
// Top of the editor's text area, where the scrolled part begins.
int EditorTextTop();

// Pixels as 0x00RRGGBB, rows of width pixels. Starts a QGuiApplication on the
// offscreen platform when the program has none.
std::vector<std::uint32_t> Make(Kind kind, int width, int height);

const char* Name(Kind kind);

} // namespace DesktopScreen
