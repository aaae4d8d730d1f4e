/*
 * Serves the result of a vote as an HTML page in English or Chinese. Route picks the language from
 * the request header and passes the id text to Render, which loads the vote and chooses between a
 * short message page and the full results from ResultsHtml. Both kinds of page go through
 * Document, which adds the common head and styles. Nothing is kept between requests: each one
 * reads the vote again.
 */
#include "VoteResultPage.h"

#include "ServerDatabase.h"
#include "VoteResults.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QUrlQuery>

namespace {

constexpr int kStatusEnded = 3;
constexpr int kThemeOpenAnswer = 2;

enum Label { kTitle, kBallots, kNotEnded, kNoAnswers, kVoters, kNotFound, kLabelCount };

struct LabelText {
    Label label;
    const char* english;
    const char* chinese;
};

constexpr LabelText kLabels[] = {
    {kTitle, "Vote result", "投票结果"},
    {kBallots, "Ballots", "投票人数"},
    {kNotEnded, "This vote has not ended yet. Its result shows once it has ended.", "投票尚未结束，结束后才能查看结果。"},
    {kNoAnswers, "No answers.", "没有回答。"},
    {kVoters, "Voters", "投票人"},
    {kNotFound, "No such vote.", "没有这个投票。"},
};
// Stops the build when a label is added to the enum without a row here. The order of rows is free,
// since LabelOf searches by label.
static_assert(std::size(kLabels) == kLabelCount);

QByteArray LabelOf(Label label, bool chinese)
{
    for (const LabelText& text : kLabels) {
        if (text.label == label)
            return chinese ? QByteArray(text.chinese) : QByteArray(text.english);
    }
    return {};
}

// Every character with a meaning in HTML text or a quoted attribute.
QByteArray Escaped(const QString& text)
{
    // Going byte by byte is sound in UTF-8: the bytes of a multi-byte character are all 0x80 or
    // above, so none can match these ASCII cases.
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Title and body go in as they are, so callers must have escaped any stored text in them already.
QByteArray Document(const QByteArray& title, const QByteArray& body, bool chinese)
{
    return "<!DOCTYPE html>\n<html lang=\"" + QByteArray(chinese ? "zh" : "en") + "\"><head><meta charset=\"utf-8\">"
        "<title>" + title + "</title><style>"
        "body{font-family:sans-serif;margin:12px;color:#222}"
        "table{border-collapse:collapse;margin-bottom:16px}td,th{padding:3px 8px;text-align:left;vertical-align:top}"
        ".bar{display:inline-block;width:160px;height:12px;background:#e4e8ee}"
        ".bar span{display:block;height:12px;background:#3a78c2}"
        "</style></head><body>" + body + "</body></html>\n";
}

QByteArray Shell(Label label, bool chinese)
{
    const QByteArray title = LabelOf(kTitle, chinese);
    return Document(title, "<p>" + LabelOf(label, chinese) + "</p>", chinese);
}

// Adding half the divisor rounds to the nearest percent: 2 of 3 gives (200 + 1) / 3 = 67, and 1 of
// 3 gives (100 + 1) / 3 = 33. A vote without ballots gives 0 instead of dividing by zero.
int SharePercent(int count, int ballots)
{
    return ballots > 0 ? (count * 100 + ballots / 2) / ballots : 0;
}

} // namespace

void VoteResultPage::Route(QHttpServer& server, ServerDatabase& database)
{
    server.route(QLatin1String(kPath), QHttpServerRequest::Method::Get, [&database](const QHttpServerRequest& request) {
        const bool chinese = PrefersChinese(request.value("Accept-Language"));
        const Page page = Render(database, request.query().queryItemValue(QStringLiteral("VoteID")), chinese);
        QHttpServerResponse response("text/html; charset=utf-8", page.html, static_cast<QHttpServerResponse::StatusCode>(page.status));
        response.addHeader("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
        response.addHeader("Cache-Control", "no-store");
        return response;
    });
}

bool VoteResultPage::PrefersChinese(const QByteArray& acceptLanguage)
{
    // Starts below any valid quality, so even a first tag with q=0 is taken; the final test then
    // turns it down. An empty header leaves it at -1 and the answer is false.
    double bestQuality = -1;
    QByteArray bestTag;
    for (const QByteArray& entry : acceptLanguage.split(',')) {
        const QList<QByteArray> parts = entry.split(';');
        const QByteArray tag = parts.value(0).trimmed().toLower();
        if (tag.isEmpty())
            continue;
        // A tag without a q parameter counts as 1, so "en;q=0.8, zh-CN" picks "zh-cn". A q that is
        // no number counts as 0.
        double quality = 1;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QByteArray parameter = parts[i].trimmed();
            if (parameter.startsWith("q=")) {
                bool ok = false;
                quality = parameter.mid(2).toDouble(&ok);
                if (!ok)
                    quality = 0;
            }
        }
        // Strictly greater, so the earlier of two equal tags stays: "en, zh" is not Chinese.
        if (quality > bestQuality) {
            bestQuality = quality;
            bestTag = tag;
        }
    }
    return bestQuality > 0 && (bestTag == "zh" || bestTag.startsWith("zh-"));
}

VoteResultPage::Page VoteResultPage::Render(ServerDatabase& database, const QString& voteIdText, bool chinese)
{
    bool ok = false;
    const qint64 voteId = voteIdText.toLongLong(&ok);
    VoteResults results;
    // Read runs only for a positive number, and the results may be used only once it has returned
    // true.
    if (!ok || voteId <= 0 || !VoteResults::Read(database, voteId, results))
        return Page{404, Shell(kNotFound, chinese)};
    // Answered with 200, since the vote exists, but without its title or any counts.
    if (results.status != kStatusEnded)
        return Page{200, Shell(kNotEnded, chinese)};
    return Page{200, ResultsHtml(results, chinese)};
}

QByteArray VoteResultPage::ResultsHtml(const VoteResults& results, bool chinese)
{
    // Decides whether voters' names are shown, both beside open answers and in the extra column of
    // the option tables.
    const bool named = results.type == 1;
    QByteArray body = "<h1>" + Escaped(results.title) + "</h1><p>" + LabelOf(kBallots, chinese) + ": "
        + QByteArray::number(results.ballots) + "</p>";
    int number = 0;
    for (const VoteResults::Question& question : results.questions) {
        body += "<h2>" + QByteArray::number(++number) + ". " + Escaped(question.content) + "</h2>";
        if (question.themeType == kThemeOpenAnswer) {
            if (question.openAnswers.isEmpty()) {
                body += "<p>" + LabelOf(kNoAnswers, chinese) + "</p>";
                continue;
            }
            body += "<ul class=\"answers\">";
            for (const VoteResults::OpenAnswer& answer : question.openAnswers)
                body += "<li>" + (named ? "<b>" + Escaped(answer.voter) + "</b>: " : QByteArray()) + Escaped(answer.text) + "</li>";
            body += "</ul>";
            continue;
        }
        body += "<table class=\"options\">";
        for (qsizetype index = 0; index < question.options.size(); ++index) {
            const VoteResults::Option& option = question.options[index];
            // The share is of all ballots in the vote, not of the answers to this question, so a
            // table's shares need not add up to 100.
            const int share = SharePercent(option.count, results.ballots);
            // Options are lettered from 'A' on. The modulus of 62 keeps the character within 'A'
            // to '~': index 25 gives 'Z', 26 gives '[', and 62 starts at 'A' again. No character
            // in that range needs HTML escaping.
            body += "<tr><th>" + QByteArray(1, static_cast<char>('A' + index % ('~' - 'A' + 1))) + "</th><td>"
                + Escaped(option.text) + "</td><td class=\"count\">" + QByteArray::number(option.count) + "</td><td><span class=\"bar\">"
                "<span style=\"width:" + QByteArray::number(share) + "%\"></span></span> " + QByteArray::number(share) + "%</td>";
            if (named)
                body += "<td class=\"voters\">" + Escaped(option.voters.join(QStringLiteral(", "))) + "</td>";
            body += "</tr>";
        }
        body += "</table>";
    }
    return Document(LabelOf(kTitle, chinese) + " - " + Escaped(results.title), body, chinese);
}
