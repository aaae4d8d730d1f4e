#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QWebEngineView;
class FlashHostObject;
class FlashMoviePage;

// The Flash control of the whiteboard panel. A movie is an HTML5 page run in
// Qt WebEngine; host and movie exchange ExternalInterface XML texts:
//  - PostCall hands the movie a request ("invoke") and returns at once; the
//    movie runs posted calls in the order they were posted;
//  - CallFunction hands the movie a request and waits for its answer (one
//    value element), or an empty text when the call failed;
//  - the movie's own calls arrive as the FlashCall signal with the request.
// The page side is data/web/flash/flashExternal.js, which this host injects
// into every page it loads.
class CShockwaveflash1 : public QWidget {
    Q_OBJECT
public:
    // WebEngine answers script calls asynchronously; CallFunction waits this
    // long for the answer before it gives up.
    static constexpr int kDefaultCallTimeoutMs = 5000;

    explicit CShockwaveflash1(QWidget* parent = nullptr);
    ~CShockwaveflash1() override;

    // The identity the control is registered under.
    static const char* GetClsid();

    // Places the control in parent at rect (pixels) with the control id as its
    // object name; false without a parent.
    bool Create(const QRect& rect, QWidget* parent, int id);

    // Loads the movie at url (http, https, file or qrc) into layer 0, the only
    // layer the whiteboard uses. Another layer or scheme is refused.
    bool LoadMovie(int layer, const QString& url);

    // Calls the movie function named in request (ExternalInterface XML) and
    // returns the answer XML. The call is synchronous for the caller: a local
    // event loop (user input excluded) runs until the answer comes or the
    // time-out passes, so movie calls (FlashCall) may be delivered meanwhile.
    // Empty when no movie offers the function, the function failed, the
    // time-out passed, or the caller is not on the control's (UI) thread; an
    // answer that comes later is dropped.
    // It runs a local event loop: never call it from code that a message
    // from the server or the movie runs (the loop would run the next one
    // inside it); PostCall is for calls whose answer nobody reads.
    QString CallFunction(const QString& request);

    // Hands the movie the call without waiting; its answer is dropped. Posted
    // and waited-for calls reach the movie in the order they were made.
    // False when the caller is not on the control's thread.
    bool PostCall(const QString& request);
    // The same, and answered gets the answer (empty when the call failed)
    // once the movie has run the call; never when the control goes first.
    bool PostCall(const QString& request, std::function<void(const QString& answer)> answered);

    void SetCallTimeout(int milliseconds);
    int GetCallTimeout() const { return m_nCallTimeoutMs; }

Q_SIGNALS:
    // A call of the movie to the host, as its ExternalInterface request XML.
    void FlashCall(const QString& request);

private:
    QWebEngineView* m_pView = nullptr;
    FlashMoviePage* m_pPage = nullptr;
    FlashHostObject* m_pHost = nullptr;
    int m_nCallTimeoutMs = kDefaultCallTimeoutMs;
};
