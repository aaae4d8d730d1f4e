/*
 * Embeds a web page as the control and trades request texts with it in both directions. The
 * constructor joins view, page, bridge script and web channel before anything is loaded. LoadMovie
 * checks the address, gives the page its home origin and starts the load. Host calls are turned
 * into a script expression run in the page's main world; CallFunction waits for the result in a
 * local event loop, while PostCall returns at once. Calls from the page reach the host object
 * through the channel and leave as FlashCall.
 */
#include "CShockwaveflash1.h"

#include "FlashHostObject.h"
#include "FlashLog.h"
#include "FlashMoviePage.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <array>
#include <memory>

Q_LOGGING_CATEGORY(lcFlash, "tessaly.flash")

namespace {

constexpr std::array kMovieSchemes = {"http", "https", "file", "qrc"};

// An unreadable script yields empty text and a warning, so the control still comes up, only
// without that part of the bridge.
QString ReadScript(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcFlash) << "bridge script" << path << "missing";
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// qwebchannel.js ships inside Qt WebChannel; the bridge comes from our resources.
QWebEngineScript BridgeScript() {
    QWebEngineScript script;
    script.setName(QStringLiteral("flashExternal"));
    script.setSourceCode(ReadScript(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + QLatin1Char('\n') +
                         ReadScript(QStringLiteral(":/tessaly/flash/flashExternal.js")));
    // The bridge must exist before the page's own scripts run, and in the main world, where those
    // scripts and InvokeScript look for it.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

// A JavaScript expression for the text: JSON's string form, read back by index.
QString ScriptStringExpression(const QString& text) {
    // QJsonDocument holds an array or object at its top, hence the wrapping: the text a"b becomes
    // ["a\"b"][0], so quotes and backslashes cannot end the literal early.
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)) +
           QStringLiteral("[0]");
}

QString InvokeScript(const QString& request) {
    return QStringLiteral("window.flashExternal ? window.flashExternal.invokeFromHost(%1) : ''")
        .arg(ScriptStringExpression(request));
}

// The done flag tells an empty answer from one that has not come yet.
struct PendingAnswer {
    bool done = false;
    QString answer;
};

}  // namespace

CShockwaveflash1::CShockwaveflash1(QWidget* parent) : QWidget(parent) {
    m_pView = new QWebEngineView(this);
    m_pPage = new FlashMoviePage(m_pView);
    m_pView->setPage(m_pPage);
    // Scripts are injected as a document is created, so this has to precede the first load.
    m_pPage->scripts().insert(BridgeScript());

    m_pHost = new FlashHostObject(this);
    auto* channel = new QWebChannel(this);
    channel->registerObject(QStringLiteral("flashHost"), m_pHost);
    m_pPage->setWebChannel(channel, QWebEngineScript::MainWorld);
    connect(m_pHost, &FlashHostObject::Request, this, &CShockwaveflash1::FlashCall);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pView);
}

CShockwaveflash1::~CShockwaveflash1() = default;

const char* CShockwaveflash1::GetClsid() { return "{D27CDB6E-AE6D-11CF-96B8-444553540000}"; }

bool CShockwaveflash1::Create(const QRect& rect, QWidget* parent, int id) {
    if (!parent) return false;
    // setParent hides the widget and rect is relative to the new parent, so geometry and show
    // follow it.
    setParent(parent);
    setObjectName(QString::number(id));
    setGeometry(rect);
    show();
    return true;
}

bool CShockwaveflash1::LoadMovie(int layer, const QString& url) {
    const QUrl movie(url, QUrl::StrictMode);
    bool schemeKnown = false;
    for (const char* scheme : kMovieSchemes) schemeKnown = schemeKnown || movie.scheme() == QLatin1String(scheme);
    if (layer != 0 || !movie.isValid() || !schemeKnown) {
        qCWarning(lcFlash) << "movie" << url << "in layer" << layer << "refused";
        return false;
    }
    // Set before load, because acceptNavigationRequest compares the coming navigation with this
    // address.
    m_pPage->SetMovieUrl(movie);
    m_pPage->load(movie);
    return true;
}

QString CShockwaveflash1::CallFunction(const QString& request) {
    // The page and its event loop belong to the UI thread.
    if (QThread::currentThread() != thread()) {
        qCWarning(lcFlash) << "movie call from another thread refused";
        return {};
    }
    // The answer may outlive this call (time-out), so it lands in shared state.
    auto pending = std::make_shared<PendingAnswer>();
    QEventLoop loop;
    // Becomes null once loop is destroyed, so a late callback does not call quit on a dead object.
    QPointer<QEventLoop> waiting(&loop);
    m_pPage->runJavaScript(InvokeScript(request), QWebEngineScript::MainWorld, [pending, waiting](const QVariant& result) {
        pending->done = true;
        if (result.typeId() == QMetaType::QString) pending->answer = result.toString();
        if (waiting) waiting->quit();
    });
    // If the callback has already run, its quit came before exec and would be lost; waiting then
    // would last the full time-out.
    if (!pending->done) {
        QTimer::singleShot(m_nCallTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!pending->done) {
        qCWarning(lcFlash) << "movie call timed out";
        return {};
    }
    return pending->answer;
}

bool CShockwaveflash1::PostCall(const QString& request) {
    if (QThread::currentThread() != thread()) {
        qCWarning(lcFlash) << "movie call from another thread refused";
        return false;
    }
    // One page runs its scripts one after another in the order they were
    // handed over, so posted calls keep their order with the waited-for ones.
    m_pPage->runJavaScript(InvokeScript(request), QWebEngineScript::MainWorld);
    return true;
}

bool CShockwaveflash1::PostCall(const QString& request, std::function<void(const QString& answer)> answered) {
    if (QThread::currentThread() != thread()) {
        qCWarning(lcFlash) << "movie call from another thread refused";
        return false;
    }
    m_pPage->runJavaScript(InvokeScript(request), QWebEngineScript::MainWorld,
                           [answered = std::move(answered)](const QVariant& result) {
                               // Anything but a string result is reported as empty text, just as
                               // CallFunction does.
                               if (answered) answered(result.typeId() == QMetaType::QString ? result.toString() : QString());
                           });
    return true;
}

// Zero and negative values become 1 ms, so the wait always has an end.
void CShockwaveflash1::SetCallTimeout(int milliseconds) { m_nCallTimeoutMs = milliseconds > 0 ? milliseconds : 1; }
