#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

class QWebEngineProfile;
class QWebEngineView;
class ExplorerPage;
class ExplorerRequestFilter;

// The web browser control of the shared web page, the recorded-meeting player
// and the vote result: a Qt WebEngine view with the browser control's events.
//
// Every navigation first passes the rules of ExplorerNavigationRules: only
// http and https pages (and the empty page) load; its flags are 0 for what the
// host asked for through Navigate (with its redirects and the inner frames of
// that document) and nonzero for anything else, so a host can cancel what it
// did not ask for in BeforeNavigate2. New windows never open; NewWindow3 tells
// the host the address and whether the user (6) or a script (0) asked.
//
// The pages run in a private profile, kept in memory only and dropped with
// the control: no cookies or cache on disk, no local files, no plug-ins or
// built-in PDF viewer, no downloads.
class CExplorer_voteresult : public QWidget {
    Q_OBJECT
public:
    // The browser control's command ids of CommandStateChange.
    static constexpr int kCommandForward = 1;
    static constexpr int kCommandBack = 2;

    explicit CExplorer_voteresult(QWidget* parent = nullptr);
    ~CExplorer_voteresult() override;

    // The identity the control is registered under.
    static const char* GetClsid();

    // Places the control in parent at rect (pixels) with the control id as its
    // object name; false without a parent.
    bool Create(const QRect& rect, QWidget* parent, int id);

    // Navigates to url as the host's own navigation. The other four arguments
    // (flags, target frame, post data, headers) are accepted for the callers'
    // sake and ignored: every caller passes none. False, and nothing loads,
    // when the address is not http or https (or "about:blank").
    bool Navigate(const QString& url, const QVariant& flags = {}, const QVariant& targetFrameName = {},
                  const QVariant& postData = {}, const QVariant& headers = {});

    // The address of the top-level document now shown.
    QString GetLocationUrl() const;

    // For tests and the owner's diagnostics: the view's page and profile.
    ExplorerPage* GetPage() const { return m_pPage; }
    QWebEngineProfile* GetProfile() const { return m_pProfile; }

Q_SIGNALS:
    // A navigation is about to start. Set *cancel to true to refuse it; the
    // page then stays where it is. topLevelFrame is false for inner frames.
    void BeforeNavigate2(const QString& url, int flags, bool topLevelFrame, bool* cancel);
    // A page asked for a new window (never opened); flags 6 when the user
    // opened it, 0 when a script did.
    void NewWindow3(const QString& url, int flags);
    // The top-level document moved to url (the navigation committed).
    void NavigateComplete2(const QString& url);
    // The top-level document at url finished loading (ok false: it failed).
    void DocumentComplete(const QString& url, bool ok);
    // Going back or forward became possible or impossible.
    void CommandStateChange(int command, bool enable);
    // The user clicked a link to a meeting address ("ivra://..."). It does not
    // load; a host that opens meetings starts the program with it.
    void MeetingLinkClicked(const QString& url);

private:
    QWebEngineProfile* m_pProfile = nullptr;
    ExplorerRequestFilter* m_pFilter = nullptr;
    QWebEngineView* m_pView = nullptr;
    ExplorerPage* m_pPage = nullptr;
};
