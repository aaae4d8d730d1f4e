#pragma once
// One caption line over the user's own video, as the settings page hands it
// to the media client. Units and codes are the media client's: alignment 1
// left, 2 right, 3 centre; speed 0 fast, 1 middle, 2 slow; colours COLORREF.

#include <cstdint>
#include <string>

struct CaptionLine {
    bool shown = false;
    int align = 1;      // upper line only
    int speed = 0;      // lower line only
    int scrollMode = 0; // lower line: the constant the page passes (1)
    bool italic = false;
    bool bold = false;
    bool strike = false;
    bool underline = false;
    int fontSize = 0;
    uint32_t fontColor = 0;
    std::string fontFace; // UTF-8
    std::string text;     // UTF-8
    bool transparent = false;
    uint32_t backColor = 0;
    int height = 0;
    int position = 0;
};
