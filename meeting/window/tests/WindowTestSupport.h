#pragma once
// What the meeting window's tests share: one QApplication with the English
// texts and the skin, a private per-user folder, the recording media client as
// the program's media client, message boxes answered by the test.

#include "MediaClientRecorder.h"
#include "MessageBoxCapture.h"

#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include <functional>

void EnsureWindowTestApplication();
MediaClientRecorder& TestMediaClient();
// The client's operations in order ("Connect", "Call <name>", "Close", ...).
bool HasOperation(const std::string& operation);
// Every event posted so far has been delivered; the UI thread keeps running
// meanwhile, since deliveries wait for it.
bool WaitUntilClientDelivered(int limitMs = 20000);
// The connect object of the last Connect.
AMFVariant LastConnectInfo();
// Forgets the calls so far; the desktop has no proxy.
void ResetTestMediaClient();
// Processes events until done() or the limit; false on time-out.
bool WaitUntil(const std::function<bool()>& done, int limitMs = 20000);

// Answers every message box with `answer` and keeps "caption|text" of each.
using MessageBoxRecorder = MessageBoxCapture;
