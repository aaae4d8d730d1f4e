#pragma once
// What a control inside a dialog takes from the dialog manager: the window
// owning the dialog sends WM_GETDLGCODE to the focused control before it
// hands Enter, Escape or Tab on, and a control answering DLGC_WANTALLKEYS gets
// every key itself (an edit of a shell, a remote-control view). A control that
// does not handle the message answers 0, so the dialog manager's rules stay.

#include "WindowMessage.h"

constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
