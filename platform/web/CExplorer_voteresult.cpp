/*
 * Wraps a Qt WebEngine view as a browser control: the constructor builds an in-memory profile, a
 * request filter, a page and a view, and turns the page's signals into the control's own. Navigate
 * passes an address to the page, which asks through BeforeNavigate2 before a load goes ahead;
 * NavigateComplete2 follows when the page's address changes and DocumentComplete when loading
 * ends. The page uses the profile throughout its life, so the profile is made first and removed
 * last.
 */
#include "CExplorer_voteresult.h"

#include "ExplorerLog.h"
#include "ExplorerPage.h"
#include "ExplorerRequestFilter.h"

#include <QAction>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <array>

Q_LOGGING_CATEGORY(lcExplorer, "tessaly.web")

namespace {

struct SettingValue {
    QWebEngineSettings::WebAttribute attribute;
    bool on;
};
// What a page of somebody else's choosing may not do on this machine.
constexpr std::array kSettings = {
    SettingValue{QWebEngineSettings::LocalContentCanAccessFileUrls, false},
    SettingValue{QWebEngineSettings::LocalContentCanAccessRemoteUrls, false},
    SettingValue{QWebEngineSettings::PluginsEnabled, false},
    SettingValue{QWebEngineSettings::PdfViewerEnabled, false},
    SettingValue{QWebEngineSettings::NavigateOnDropEnabled, false},
    SettingValue{QWebEngineSettings::JavascriptCanAccessClipboard, false},
    SettingValue{QWebEngineSettings::ScreenCaptureEnabled, false},
    SettingValue{QWebEngineSettings::FullScreenSupportEnabled, false},
};

struct CommandAction {
    QWebEnginePage::WebAction action;
    int command;
};
constexpr std::array kCommandActions = {
    CommandAction{QWebEnginePage::Forward, CExplorer_voteresult::kCommandForward},
    CommandAction{QWebEnginePage::Back, CExplorer_voteresult::kCommandBack},
};

}  // namespace

CExplorer_voteresult::CExplorer_voteresult(QWidget* parent) : QWidget(parent) {
    // A profile without a storage name is off the record.
    m_pProfile = new QWebEngineProfile(this);
    m_pFilter = new ExplorerRequestFilter(this);
    m_pProfile->setUrlRequestInterceptor(m_pFilter);
    m_pProfile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_pProfile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    for (const SettingValue& setting : kSettings) m_pProfile->settings()->setAttribute(setting.attribute, setting.on);
    connect(m_pProfile, &QWebEngineProfile::downloadRequested, this, [](QWebEngineDownloadRequest* download) {
        qCInfo(lcExplorer) << "download refused";
        download->cancel();
    });

    m_pView = new QWebEngineView(this);
    // The view is the page's parent, so deleting the view in the destructor deletes the page too.
    m_pPage = new ExplorerPage(m_pProfile, m_pView);
    m_pView->setPage(m_pPage);
    m_pView->setContextMenuPolicy(Qt::NoContextMenu);

    // cancel points at a local variable of the page's acceptNavigationRequest, so a host must set
    // it before its slot returns; a queued connection to BeforeNavigate2 would be too late.
    connect(m_pPage, &ExplorerPage::NavigationStarting, this,
            [this](const QUrl& url, int flags, bool topLevelFrame, bool* cancel) {
                Q_EMIT BeforeNavigate2(url.toString(), flags, topLevelFrame, cancel);
            });
    connect(m_pPage, &ExplorerPage::NewWindowRequested, this,
            [this](const QUrl& url, int flags) { Q_EMIT NewWindow3(url.toString(), flags); });
    connect(m_pPage, &ExplorerPage::MeetingLinkClicked, this,
            [this](const QUrl& url) { Q_EMIT MeetingLinkClicked(url.toString(QUrl::FullyEncoded)); });
    connect(m_pPage, &QWebEnginePage::urlChanged, this,
            [this](const QUrl& url) { Q_EMIT NavigateComplete2(url.toString()); });
    // ExplorerPage connected to loadFinished in its own constructor, so the rules have closed the
    // host's load before the host hears DocumentComplete.
    connect(m_pPage, &QWebEnginePage::loadFinished, this,
            [this](bool ok) { Q_EMIT DocumentComplete(m_pPage->url().toString(), ok); });
    for (const CommandAction& row : kCommandActions) {
        QAction* action = m_pPage->action(row.action);
        // QAction::changed fires for other properties of the action too, so hosts can get the same
        // enable value several times in a row.
        connect(action, &QAction::changed, this, [this, action, command = row.command] {
            Q_EMIT CommandStateChange(command, action->isEnabled());
        });
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pView);
}

CExplorer_voteresult::~CExplorer_voteresult() {
    // The page must go before its profile, which is an earlier child.
    delete m_pView;
}

const char* CExplorer_voteresult::GetClsid() { return "{8856F961-340A-11D0-A96B-00C04FD705A2}"; }

// The parent is set first because rect is relative to it, and show() comes last because setParent
// hides the widget.
bool CExplorer_voteresult::Create(const QRect& rect, QWidget* parent, int id) {
    if (!parent) return false;
    setParent(parent);
    setObjectName(QString::number(id));
    setGeometry(rect);
    show();
    return true;
}

bool CExplorer_voteresult::Navigate(const QString& url, const QVariant&, const QVariant&, const QVariant&,
                                    const QVariant&) {
    // Strict parsing turns a malformed address into an invalid QUrl, which the page refuses. True
    // means that the load was requested; the host can still cancel it in BeforeNavigate2.
    return m_pPage->NavigateByHost(QUrl(url.trimmed(), QUrl::StrictMode));
}

QString CExplorer_voteresult::GetLocationUrl() const { return m_pPage->url().toString(); }
