#pragma once

#include <QByteArray>
#include <QString>

class QHttpServer;
class ServerDatabase;
class VoteResults;

// The results page the vote page's browser opens: "/QPX/VoteResult.swf?VoteID=<id>"
// answered as HTML (a route of its own, since the static route would hand a
// ".swf" name out as a download). Stored texts are escaped, and the page
// carries no script and allows none.
class VoteResultPage {
public:
    static constexpr char kPath[] = "/QPX/VoteResult.swf";

    struct Page {
        int status = 200;
        QByteArray html;
    };

    // Registers the route; must come before a catch-all GET route.
    static void Route(QHttpServer& server, ServerDatabase& database);
    // The page of a vote id text: 404 for a malformed or unknown id, a short
    // page for a vote not ended yet, the results of an ended one.
    static Page Render(ServerDatabase& database, const QString& voteIdText, bool chinese);
    // Whether the caller's Accept-Language puts Chinese first (by q value, ties in order).
    static bool PrefersChinese(const QByteArray& acceptLanguage);
    // The HTML of an ended vote's results.
    static QByteArray ResultsHtml(const VoteResults& results, bool chinese);
};
