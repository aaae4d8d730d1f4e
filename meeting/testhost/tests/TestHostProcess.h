#pragma once
// One tessaly_testhost process (a real meeting window in a process of its
// own) and the events it wrote; for the tests of every folder that meet it.
// The program is looked for beside the test program (build/tests).

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <vector>

// One tessaly_testhost process and the events it wrote.
class TestHostProcess
{
public:
    TestHostProcess(const QString& address, const QString& home)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TESSALY_HOME"), home);
        m_process.setProcessEnvironment(environment);
        m_process.setReadChannel(QProcess::StandardOutput);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { Read(); });
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tessaly_testhost"), {address});
    }

    ~TestHostProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void Send(const char* step)
    {
        m_process.write(step);
        m_process.write("\n");
    }

    // The latest event of that kind; an empty object before the first.
    QJsonObject Last(const QString& kind) const
    {
        for (auto it = m_events.rbegin(); it != m_events.rend(); ++it) {
            if (it->value(QStringLiteral("event")).toString() == kind)
                return *it;
        }
        return {};
    }

    bool Has(const std::function<bool(const QJsonObject&)>& match) const
    {
        for (const QJsonObject& event : m_events) {
            if (match(event))
                return true;
        }
        return false;
    }

    QStringList RosterNames() const
    {
        QStringList names;
        for (const QJsonValue& entry : Last(QStringLiteral("roster")).value(QStringLiteral("participants")).toArray())
            names << entry.toObject().value(QStringLiteral("name")).toString();
        names.sort();
        return names;
    }

    QString Transcript()
    {
        QString text;
        for (const QJsonObject& event : m_events)
            text += QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
        return text + QString::fromUtf8(m_process.readAllStandardError());
    }

    QProcess& Process() { return m_process; }

private:
    void Read()
    {
        m_buffer += m_process.readAllStandardOutput();
        for (qsizetype end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n')) {
            const QJsonDocument document = QJsonDocument::fromJson(m_buffer.left(end));
            m_buffer.remove(0, end + 1);
            if (document.isObject())
                m_events.push_back(document.object());
        }
    }

    QProcess m_process;
    QByteArray m_buffer;
    std::vector<QJsonObject> m_events;
};
