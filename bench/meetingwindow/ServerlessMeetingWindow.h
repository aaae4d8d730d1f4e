#pragma once
// What the meeting window's benchmarks share: a meeting window that runs
// without a server (the application is bench/table's BenchApplication).

#include <QSize>

#include <memory>

class CMeetingMainDlg;
// A created meeting window of `size` whose meeting address points at a closed
// port; every message box is answered OK, so no failed join waits for a click.
std::unique_ptr<CMeetingMainDlg> ServerlessMeetingWindow(QSize size);
