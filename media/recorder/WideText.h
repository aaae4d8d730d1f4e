#pragma once
// Wide strings (UTF-32 on Linux) as UTF-8 file names.

#include <string>

std::string WideToUtf8(const std::wstring& text);
