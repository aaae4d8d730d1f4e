#pragma once
// The saved login form, "logininfor.txt". The file keeps the form; a
// remembered password goes to the keyring (PasswordKeeper), and the file's
// "password" member is always the empty text.

#include "AMFVariant.h"
#include "PasswordKeeper.h"
#include "ProfileStore.h"

#include <QString>

struct LoginInfo
{
    QString webip;          // web host as the login used it
    QString webport;        // web port as text
    QString nickname;       // the login (user) name as typed
    bool isrecordpwd = false;
    QString password;       // only in memory; see Save / Load
    bool isplatformsuser = false;
    QString companyid;      // trimmed; empty for a user who is not a platform user
    bool ismanualselect = false; // platform users only
    unsigned serverid = 0;       // platform users only: 1-based, 0 automatic

    // The record as stored (keys in the order the login dialog adds them;
    // "ismanualselect" and "serverid" only for a platform user).
    AMFVariant ToVariant() const;
    // Missing keys read as their defaults; password stays empty.
    static LoginInfo FromVariant(const AMFVariant& record);

    QString PasswordKey() const { return PasswordKeeper::LoginKey(webip, webport, nickname); }

    // Writes the file, then remembers the password (isrecordpwd) or forgets
    // it. *passwordStatus (when given) tells whether the keyring kept it.
    ProfileStatus Save(const ProfileStore& store, PasswordKeeper& keeper,
                       SecretStatus* passwordStatus = nullptr) const;
    // Reads the file and, when isrecordpwd, the password from the keyring. A
    // status other than Ok leaves `info` at its defaults.
    static ProfileStatus Load(const ProfileStore& store, PasswordKeeper& keeper, LoginInfo& info,
                              SecretStatus* passwordStatus = nullptr);
};
