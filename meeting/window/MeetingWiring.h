#pragma once
// The meeting window's connections to its panels' signals, as a table (see
// MeetingMainDlgWiring.cpp).

#include <span>

class CMeetingMainDlg;

struct WiringRow
{
    int number;        // 1..44, the order of connecting
    const char* panel; // the panel whose signal it is
    // Null only for a row the window leaves unconnected on purpose; such a
    // row names why, and the line of meeting/window/README.md that says so.
    void (*connect)(CMeetingMainDlg& window);
    void (*disconnect)(CMeetingMainDlg& window);
    const char* leftBecause = nullptr;
    const char* readmeLine = nullptr;
};

struct MeetingWiring
{
    static std::span<const WiringRow> Rows();
    // Row numbers the window disconnects before deleting its panels.
    static std::span<const int> DisconnectOrder();
};
