#pragma once
// The program's whiteboard and shared web page, made for each meeting window
// (they run on the browser engine, which the window's own code does not
// start).

// Installs the page maker; call once, before the QApplication exists, since
// the browser engine needs its context sharing set first.
void PrepareDataAreaPages();
// Hands the maker to the meeting window's data area.
void InstallDataAreaPages();
