#pragma once
// One participant of a journey: the built tessaly program in a process of its
// own, with its own TESSALY_HOME, on the journey's display. Its controls are
// found through the program's debug query (where a control is, what a panel
// shows); the clicks and keys are real ones on the display.

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class JourneyDisplay;

class JourneyParticipant
{
public:
    JourneyParticipant(const JourneyDisplay& display, QString name);
    ~JourneyParticipant(); // ends the program when it still runs
    JourneyParticipant(const JourneyParticipant&) = delete;
    JourneyParticipant& operator=(const JourneyParticipant&) = delete;

    const QString& Name() const { return m_name; }
    QString Home() const { return m_home.path(); }
    // The web server the login dialog offers (the profile's tessaly.ini).
    void SetDefaultWebServer(quint16 port);
    // A variable of the program's environment, set before Start.
    void SetEnvironment(const QString& name, const QString& value) { m_environment.insert(name, value); }
    // Starts the program; locale like "en_US" ("" keeps English).
    bool Start(const QStringList& arguments, const QString& locale = QString());
    pid_t Pid() const;
    bool Running() const { return m_process.state() != QProcess::NotRunning; }
    // "running", or how it ended, for messages.
    QString State() const;
    // Everything the program wrote so far.
    QString Output();

    // --- what it shows ---
    // The answer of the program's debug query to one request; {"ok":false} when none came.
    QJsonObject Ask(const QString& request);
    QRect Rect(const QString& panel, int control = 0);
    QStringList Texts(const QString& panel, int control = 0);
    bool Enabled(const QString& panel, int control);
    // The participant list's rows: name, user, chairman, audio, video, operate, rect.
    QJsonArray Roster();
    QJsonArray VideoTiles();
    // The screen rectangle of a user's video tile; empty when none shows.
    QRect VideoTile(int user);
    bool HasWindow(const QString& title) const;
    QStringList WindowTitles() const;

    // --- what the user does ---
    void Raise(const QString& title) const;
    void Click(const QString& panel, int control);
    void ClickAt(const QPoint& point) const;
    void RightClickAt(const QPoint& point) const;
    void DoubleClickAt(const QPoint& point) const;
    void DragFrom(const QPoint& from, const QPoint& to) const;
    bool Resize(const QString& title, int width, int height) const;
    // The close box of that window.
    bool Close(const QString& title) const;
    // Clicks the tab with that text; false when none.
    bool ClickTab(const QString& text);
    bool HasTab(const QString& text);
    // Clicks the visible push button with that text; false when none.
    bool ClickButton(const QString& text);
    // Clicks the item of the open popup menu with that text; false when none.
    bool ClickMenuItem(const QString& text);
    void Type(const QString& text) const;
    void Key(const char* name) const;

    // The backtraces of every thread of the running program (gdb), empty without gdb.
    QString Threads() const;
    // Ends with SIGKILL after the limit, its threads' backtraces added to the
    // output first; the exit code, or -1 when it did not end normally.
    bool WaitForExit(int limitMs, int* code);

private:
    const JourneyDisplay& m_display;
    QString m_name;
    QTemporaryDir m_home;
    QProcess m_process;
    QString m_output;
    QProcessEnvironment m_environment;
};
