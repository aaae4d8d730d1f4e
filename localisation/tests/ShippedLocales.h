#pragma once
// The four locale names and their language files, as the tests expect them.
// The language menu offers three; ja_JP comes only from the system locale.

struct ShippedLocale {
    const char* locale;
    const char* file;
};

inline constexpr ShippedLocale kShippedLocales[] = {
    {"zh_CN", "Language_CN.ini"},
    {"zh_TW", "Language_TW.ini"},
    {"ja_JP", "Language_JP.ini"},
    {"en_US", "Language_EN.ini"},
};
