#pragma once
// The media panel's time texts: "hh:mm:ss" of a count of seconds, hours
// taken modulo 24.

#include <QString>

namespace MediaTimeText {

QString Format(int seconds);

} // namespace MediaTimeText
