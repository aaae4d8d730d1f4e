#include "ProxySetting.h"

#include "MeetingConstants.h"

#include <QString>

AMFVariant ProxySetting::ToVariant() const
{
    AMFVariant record = AMFVariant::MakeObject();
    record["m_NetType"] = static_cast<unsigned>(m_NetType < 0 ? 0 : m_NetType);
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
    // Only the three known types; anything else from a damaged record is "none".
    const unsigned type = record["m_NetType"].AsUInt();
    setting.m_NetType = type <= 2 ? static_cast<int>(type) : 0;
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
