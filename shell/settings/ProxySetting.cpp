#include "ProxySetting.h"

#include "MeetingConstants.h"

#include <QString>

AMFVariant ProxySetting::ToVariant() const
{
    AMFVariant record = AMFVariant::MakeObject();
    // Stored unsigned as the file has always held it: "no selection" (-1) is 4294967295.
    record["m_NetType"] = static_cast<unsigned>(m_NetType);
    record["m_ProxyIP"] = m_ProxyIP;
    record["m_ProxyPort"] = m_ProxyPort;
    record["m_userName"] = m_userName;
    // The password lives in the keyring.
    record["m_userPwd"] = "";
    return record;
}

ProxySetting ProxySetting::FromVariant(const AMFVariant& record)
{
    ProxySetting setting;
    // Kept as stored: a type outside 0-2 opens the type box without a
    // selection; the workers take only 1 and 2 as proxies.
    setting.m_NetType = static_cast<int>(record["m_NetType"].AsUInt());
    setting.m_ProxyIP = record["m_ProxyIP"].AsString();
    setting.m_ProxyPort = record["m_ProxyPort"].AsString();
    setting.m_userName = record["m_userName"].AsString();
    return setting;
}

QString ProxySetting::PasswordKey() const
{
    return PasswordKeeper::ProxyKey(QString::fromStdString(m_ProxyIP), QString::fromStdString(m_ProxyPort),
                                    QString::fromStdString(m_userName));
}

ProfileStatus ProxySetting::Save(const ProfileStore& store, PasswordKeeper& keeper, SecretStatus* passwordStatus) const
{
    const ProfileStatus status = store.Save(g_strProxySettingFile, ToVariant());
    // A proxy without a user has no password to keep.
    const SecretStatus secret = m_userName.empty()
                                    ? keeper.Forget(PasswordKey())
                                    : keeper.Remember(PasswordKey(), QString::fromStdString(m_userPwd));
    if (passwordStatus)
        *passwordStatus = secret;
    return status;
}

ProfileStatus ProxySetting::Load(const ProfileStore& store, PasswordKeeper& keeper, ProxySetting& setting,
                                 SecretStatus* passwordStatus)
{
    setting = ProxySetting();
    AMFVariant record;
    const ProfileStatus status = store.LoadRecord(g_strProxySettingFile, record);
    SecretStatus secret = SecretStatus::NotFound;
    if (status == ProfileStatus::Ok) {
        setting = FromVariant(record);
        QString password;
        if (!setting.m_userName.empty())
            secret = keeper.Recall(setting.PasswordKey(), password);
        setting.m_userPwd = password.toStdString();
    }
    if (passwordStatus)
        *passwordStatus = secret;
    return status;
}
