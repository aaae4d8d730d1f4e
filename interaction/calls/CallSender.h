#pragma once

#include <functional>
#include <string>
#include <vector>

// Sends a server function of the call windows ("ServerFunc_MakeCall", ...)
// with these UTF-8 arguments after the leading empty value. Without one the
// windows' call buttons stay grey.
using CallSender = std::function<void(const std::string& serverFunction, const std::vector<std::string>& arguments)>;
