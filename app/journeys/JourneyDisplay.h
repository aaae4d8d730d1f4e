#pragma once
// The journeys' own X display: an Xvfb of 1600 x 1000 started for one
// journey (or two such monitors side by side), the windows on it found by
// title and owner, real pointer and key events through XTest, and pictures of
// the whole screen.

#include <QImage>
#include <QRect>
#include <QString>

#include <sys/types.h>

#include <initializer_list>
#include <memory>

class XTestInput;
class XWindowQueries;
// Xlib's names, without its macros (they clash with Qt's).
struct _XDisplay;

class JourneyDisplay
{
public:
    static constexpr int kWidth = 1600;
    static constexpr int kHeight = 1000;

    JourneyDisplay();
    ~JourneyDisplay(); // Stop()
    JourneyDisplay(const JourneyDisplay&) = delete;
    JourneyDisplay& operator=(const JourneyDisplay&) = delete;

    // Before Start: the display is `count` monitors of kWidth x kHeight side
    // by side, the first primary (one wide screen split into RandR monitors,
    // which is how Qt's xcb platform learns of monitors).
    void SetMonitors(int count) { m_nMonitors = count; }
    int Width() const { return kWidth * m_nMonitors; }

    // Starts Xvfb on a display number it picks itself (-displayfd) and
    // connects; the server's output goes to logFile.
    bool Start(const QString& logFile, QString* error);
    void Stop();
    // ":<n>", for the programs' DISPLAY.
    QString Name() const { return m_name; }

    // The viewable top-level window of that process with that title.
    bool FindWindow(pid_t process, const QString& title, QRect* rect = nullptr) const;
    // Any viewable top-level window of that process (its titles, for messages).
    QStringList WindowTitles(pid_t process) const;
    // Raises the process's window of that title above the others and gives
    // it the keyboard's focus, as a window manager does.
    void Raise(pid_t process, const QString& title) const;
    // What dragging the window's corner does, without a window manager.
    bool Resize(pid_t process, const QString& title, int width, int height) const;
    // What a window manager does for a click on the close box: WM_DELETE_WINDOW.
    bool Close(pid_t process, const QString& title) const;

    void Click(const QPoint& point, int button = 1) const;
    void DoubleClick(const QPoint& point) const;
    // Button 1 pressed at from, moved to to in steps, released there.
    void Drag(const QPoint& from, const QPoint& to, int steps = 8) const;
    // Printable ASCII, typed key by key; '\n' is Return.
    void Type(const QString& text) const;
    // A key by its X name ("Return", "Escape", "Tab").
    void Key(const char* keysymName) const;
    // Keys held down together, in order, then let go in reverse ({"Control_L", "Alt_L", "a"}).
    void Chord(std::initializer_list<const char*> keysymNames) const;

    QImage Grab() const;

private:
    unsigned long FindTopLevel(pid_t process, const QString& title) const;
    void PressKeysym(unsigned long keysym) const;
    bool SplitIntoMonitors() const;

    int m_nMonitors = 1;
    pid_t m_server = -1;
    QString m_name;
    _XDisplay* m_pDisplay = nullptr;
    std::unique_ptr<XTestInput> m_pInput;
    std::unique_ptr<XWindowQueries> m_pWindows;
};
