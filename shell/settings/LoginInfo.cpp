/*
 * Saves and restores the login form in two places: the form as a record through ProfileStore, the
 * password through PasswordKeeper. The password's key is built from host, port and user name, so
 * Load must read the record before it can ask the keyring. The file's result is the return value;
 * the keyring's goes out through the optional pointer.
 */
#include "LoginInfo.h"

#include "MeetingConstants.h"

namespace {
std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}
QString FromUtf8(const AMFVariant& value)
{
    return QString::fromStdString(value.AsString());
}
} // namespace

AMFVariant LoginInfo::ToVariant() const
{
    AMFVariant record = AMFVariant::MakeObject();
    record["webip"] = Utf8(webip);
    record["webport"] = Utf8(webport);
    record["nickname"] = Utf8(nickname);
    record["isrecordpwd"] = isrecordpwd;
    // The password itself lives in the keyring.
    record["password"] = "";
    record["isplatformsuser"] = isplatformsuser;
    // The key is present for other users too, as empty text; a platform user's " 12 " is stored as
    // "12".
    record["companyid"] = isplatformsuser ? Utf8(companyid.trimmed()) : std::string();
    if (isplatformsuser) {
        record["ismanualselect"] = ismanualselect;
        record["serverid"] = static_cast<int>(serverid);
    }
    return record;
}

LoginInfo LoginInfo::FromVariant(const AMFVariant& record)
{
    LoginInfo info;
    info.webip = FromUtf8(record["webip"]);
    info.webport = FromUtf8(record["webport"]);
    info.nickname = FromUtf8(record["nickname"]);
    info.isrecordpwd = record["isrecordpwd"].AsBool();
    info.isplatformsuser = record["isplatformsuser"].AsBool();
    info.companyid = FromUtf8(record["companyid"]);
    info.ismanualselect = record["ismanualselect"].AsBool();
    info.serverid = record["serverid"].AsUInt();
    return info;
}

ProfileStatus LoginInfo::Save(const ProfileStore& store, PasswordKeeper& keeper, SecretStatus* passwordStatus) const
{
    const ProfileStatus status = store.Save(g_strLoginInfoFile, ToVariant());
    // Runs whatever the file write returned, so switching the option off still asks the keyring to
    // drop the entry.
    const SecretStatus secret = isrecordpwd ? keeper.Remember(PasswordKey(), password) : keeper.Forget(PasswordKey());
    if (passwordStatus)
        *passwordStatus = secret;
    return status;
}

ProfileStatus LoginInfo::Load(const ProfileStore& store, PasswordKeeper& keeper, LoginInfo& info,
                              SecretStatus* passwordStatus)
{
    // Reset first, so nothing of the caller's earlier form, password included, survives a failed
    // load.
    info = LoginInfo();
    AMFVariant record;
    const ProfileStatus status = store.LoadRecord(g_strLoginInfoFile, record);
    // Remains NotFound when the keyring is not asked: the load failed or isrecordpwd is false.
    SecretStatus secret = SecretStatus::NotFound;
    if (status == ProfileStatus::Ok) {
        info = FromVariant(record);
        if (info.isrecordpwd)
            secret = keeper.Recall(info.PasswordKey(), info.password);
    }
    if (passwordStatus)
        *passwordStatus = secret;
    return status;
}
