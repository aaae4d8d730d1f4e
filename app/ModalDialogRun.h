#pragma once
// Runs a start-up dialog modally until it has really ended.

#include <functional>

class QDialog;

class ModalDialogRun
{
public:
    // Qt ends a dialog's modal loop as soon as the dialog is hidden. The login
    // dialog hides itself while the meeting list runs (and the version check
    // is still to come), so its DoModal came back with 0 right after Join: no
    // meeting address, no meeting window, and the program ended with code 0.
    // A dialog has ended when it says so (done: OK, Cancel, the close box);
    // until then the events go on, whatever became of the loop.
    // doModal runs the dialog's modal loop (its DoModal); the result is the
    // one the dialog ended with.
    static int RunToItsEnd(QDialog& dialog, const std::function<int()>& doModal);
};
