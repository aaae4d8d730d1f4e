#pragma once
// The saved proxy, "proxy_setting.txt". The proxy password is remembered in
// the keyring (PasswordKeeper); the file's "m_userPwd" is always empty.

#include "AMFVariant.h"
#include "PasswordKeeper.h"
#include "ProfileStore.h"

#include <string>

struct ProxySetting
{
    // 0 no proxy, 1 HTTP, 2 SOCKS5, -1 no selection; any other stored value is
    // kept as read (stored unsigned, so -1 is 4294967295).
    int m_NetType = 0;
    std::string m_ProxyIP;   // UTF-8 (the locale's 8-bit code page here)
    std::string m_ProxyPort; // as typed
    std::string m_userName;
    std::string m_userPwd;   // only in memory

    AMFVariant ToVariant() const;
    static ProxySetting FromVariant(const AMFVariant& record);

    QString PasswordKey() const;

    ProfileStatus Save(const ProfileStore& store, PasswordKeeper& keeper,
                       SecretStatus* passwordStatus = nullptr) const;
    // Missing: nothing saved (the caller asks the media client for the
    // desktop's proxy then). The password comes from the keyring when a user
    // name is saved.
    static ProfileStatus Load(const ProfileStore& store, PasswordKeeper& keeper, ProxySetting& setting,
                              SecretStatus* passwordStatus = nullptr);
};
