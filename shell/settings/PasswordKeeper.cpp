/*
 * Offers blocking calls to store, read and delete passwords on top of a keyring library that works
 * asynchronously. PasswordKeeper passes a request to its backend; the keyring backend builds a job
 * for it, and RunJob waits for that job and translates its error. On the way back Note records
 * whether the keyring worked, which later decides whether the user is told.
 */
#include "PasswordKeeper.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QtDebug>

#include <utility>

namespace {

const QString kKeyringService = QStringLiteral("Tessaly");

SecretStatus StatusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return SecretStatus::Ok;
    case QKeychain::EntryNotFound:
        return SecretStatus::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return SecretStatus::NoKeyring;
    default:
        return SecretStatus::Failed;
    }
}

// Runs a keyring job to its end. The job never falls back to QtKeychain's
// plain-text store: a password that cannot go to a keyring is not kept.
SecretStatus RunJob(QKeychain::Job& job)
{
    // The wait below needs an application's event loop, so without one the answer is given at
    // once.
    if (!QCoreApplication::instance())
        return SecretStatus::NoKeyring;
    // The job lives on the caller's stack and is still read after it finishes, so it must not
    // delete itself.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    // Connected before start, so the signal that ends the loop cannot be missed.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // Other events of this thread run during the wait, so the caller's code can be entered again
    // before this returns.
    loop.exec();
    const SecretStatus status = StatusOf(job.error());
    if (status == SecretStatus::Failed)
        qWarning() << "keyring:" << job.errorString();
    return status;
}

class KeyringBackend final : public ISecretBackend
{
public:
    SecretStatus Write(const QString& key, const QString& secret) override
    {
        QKeychain::WritePasswordJob job(kKeyringService);
        job.setKey(key);
        job.setTextData(secret);
        return RunJob(job);
    }

    SecretStatus Read(const QString& key, QString& secret) override
    {
        QKeychain::ReadPasswordJob job(kKeyringService);
        job.setKey(key);
        const SecretStatus status = RunJob(job);
        // Overwritten on failure too, so no earlier text is left in the caller's string.
        secret = status == SecretStatus::Ok ? job.textData() : QString();
        return status;
    }

    SecretStatus Remove(const QString& key) override
    {
        QKeychain::DeletePasswordJob job(kKeyringService);
        job.setKey(key);
        return RunJob(job);
    }
};

} // namespace

std::unique_ptr<ISecretBackend> MakeKeyringBackend()
{
    return std::make_unique<KeyringBackend>();
}

PasswordKeeper::PasswordKeeper(std::unique_ptr<ISecretBackend> backend) : m_backend(std::move(backend)) {}

PasswordKeeper& PasswordKeeper::Instance()
{
    static PasswordKeeper keeper(MakeKeyringBackend());
    return keeper;
}

// A later Ok or NotFound clears the flag, so a caller that wants the notice has to ask before the
// next keyring call succeeds.
SecretStatus PasswordKeeper::Note(SecretStatus status)
{
    // A keyring that does not answer (no session bus, no secret service)
    // shows up as either status; both mean the password was not kept.
    m_keyringMissing = status == SecretStatus::NoKeyring || status == SecretStatus::Failed;
    return status;
}

SecretStatus PasswordKeeper::Remember(const QString& key, const QString& password)
{
    if (password.isEmpty())
        return Forget(key);
    return Note(m_backend->Write(key, password));
}

SecretStatus PasswordKeeper::Recall(const QString& key, QString& password)
{
    password.clear();
    return Note(m_backend->Read(key, password));
}

SecretStatus PasswordKeeper::Forget(const QString& key)
{
    // Note gets the raw status; only afterwards does NotFound become Ok, since an entry that is
    // already gone is what the caller wanted.
    const SecretStatus status = Note(m_backend->Remove(key));
    return status == SecretStatus::NotFound ? SecretStatus::Ok : status;
}

bool PasswordKeeper::TakeNoKeyringNotice()
{
    if (!m_keyringMissing || m_noticeGiven)
        return false;
    // Set only when true is returned, so asking too early does not use up the one notice.
    m_noticeGiven = true;
    return true;
}

QString PasswordKeeper::LoginKey(const QString& webHost, const QString& webPort, const QString& userName)
{
    // The three-string arg() substitutes in one pass, so a "%2" inside a user name stays text.
    // User "me", host "host" and port "80" give "login/me@host:80". With another format, passwords
    // already stored would no longer be found.
    return QStringLiteral("login/%1@%2:%3").arg(userName, webHost, webPort);
}

QString PasswordKeeper::ProxyKey(const QString& host, const QString& port, const QString& userName)
{
    return QStringLiteral("proxy/%1@%2:%3").arg(userName, host, port);
}
