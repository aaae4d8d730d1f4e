#pragma once
// Addresses that come from outside (another participant, a server) open in
// the desktop's browser only when they are plain web addresses: http or
// https with a host, no user info, no control characters, at most 2,048
// bytes. Files, scripts, other schemes, paths and shares open nothing, and
// nothing ever goes through a shell.

#include <QUrl>

#include <functional>
#include <string_view>

inline constexpr size_t kMaxExternalUrlBytes = 2048;

// The address (UTF-8) as a URL that may be opened; an empty QUrl when not.
QUrl CheckExternalUrl(std::string_view address);
// Checks the address and hands it to the opener; false when refused or when
// the opener reports a failure.
bool OpenExternalUrl(std::string_view address);
// Replaces QDesktopServices::openUrl as the opener (tests); an empty
// function restores it.
void SetExternalUrlOpener(std::function<bool(const QUrl&)> opener);
