#pragma once
// Passwords the user asked to remember (login, proxy) are kept in the desktop
// keyring, never in a settings file. Where no keyring answers, the password is
// simply not remembered; TakeNoKeyringNotice() tells the UI to say so once.

#include <QString>

#include <memory>

enum class SecretStatus {
    Ok,
    NotFound,  // the keyring has no entry under that key
    NoKeyring, // no keyring service answers: nothing was stored
    Failed,    // the keyring answered with another error
};

// One place secrets can live. The program uses the desktop keyring through
// QtKeychain (MakeKeyringBackend); tests substitute their own.
class ISecretBackend
{
public:
    virtual ~ISecretBackend() = default;
    virtual SecretStatus Write(const QString& key, const QString& secret) = 0;
    virtual SecretStatus Read(const QString& key, QString& secret) = 0;
    virtual SecretStatus Remove(const QString& key) = 0;
};

// The desktop keyring under the service name "Tessaly". Calls block in a local
// event loop until the keyring answers (needs a QCoreApplication). It never
// falls back to a plain-text store.
std::unique_ptr<ISecretBackend> MakeKeyringBackend();

class PasswordKeeper
{
public:
    explicit PasswordKeeper(std::unique_ptr<ISecretBackend> backend);
    // The program's keeper over the desktop keyring.
    static PasswordKeeper& Instance();

    // Stores the password; an empty password removes the entry instead.
    SecretStatus Remember(const QString& key, const QString& password);
    // The stored password, or empty with NotFound / NoKeyring / Failed.
    SecretStatus Recall(const QString& key, QString& password);
    SecretStatus Forget(const QString& key);

    // True when the last keyring call found no working keyring (NoKeyring
    // or Failed).
    bool KeyringMissing() const { return m_keyringMissing; }
    // True the first time it is asked after a call found no working keyring, false
    // ever after: the login and network dialogs tell the user once per run.
    bool TakeNoKeyringNotice();

    // Keyring keys of the two remembered passwords.
    static QString LoginKey(const QString& webHost, const QString& webPort, const QString& userName);
    static QString ProxyKey(const QString& host, const QString& port, const QString& userName);

private:
    SecretStatus Note(SecretStatus status);

    std::unique_ptr<ISecretBackend> m_backend;
    bool m_keyringMissing = false;
    bool m_noticeGiven = false;
};
