#pragma once

#include <QPointer>
#include <QWidget>
#include <string>

// One control registered with a CEvaLayout under a layout name.
struct CEvaWidget {
    std::string name;
    QPointer<QWidget> window;  // null for geometry-only registrations
    bool placed = false;
    int firstColumn = 0;
    int firstRow = 0;
    int lastColumn = 0;
    int lastRow = 0;
    // Window rectangle at registration; only width and height are used.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
