#pragma once
// What the meeting window's benchmarks share: the program's application on
// the offscreen platform and a meeting window that runs without a server.

#include <QSize>

#include <memory>

class CMeetingMainDlg;
class QApplication;

// Made at the first call, under the first call's program name.
QApplication& OffscreenBenchApplication(const char* program);

// A created meeting window of `size` whose meeting address points at a closed
// port; every message box is answered OK, so no failed join waits for a click.
std::unique_ptr<CMeetingMainDlg> ServerlessMeetingWindow(QSize size);
