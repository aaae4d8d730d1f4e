#include "ExternalUrl.h"

#include <QDesktopServices>
#include <QString>

namespace {

std::function<bool(const QUrl&)>& Opener()
{
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

} // namespace

QUrl CheckExternalUrl(std::string_view address)
{
    if (address.empty() || address.size() > kMaxExternalUrlBytes)
        return {};
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        // Control characters split lines in whatever logs or passes the
        // address on; spaces and backslashes are how paths and shares
        // pass for URLs.
        if (byte < 0x20 || byte == 0x7F || byte == ' ' || byte == '\\')
            return {};
    }
    const QString text = QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size()));
    // A byte sequence that is not UTF-8 decodes with replacement characters.
    if (text.contains(QChar::ReplacementCharacter))
        return {};
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    if (url.host().isEmpty() || !url.userInfo().isEmpty() || url.authority().contains(u'@'))
        return {};
    return url;
}

bool OpenExternalUrl(std::string_view address)
{
    const QUrl url = CheckExternalUrl(address);
    if (url.isEmpty())
        return false;
    if (Opener())
        return Opener()(url);
    return QDesktopServices::openUrl(url);
}

void SetExternalUrlOpener(std::function<bool(const QUrl&)> opener)
{
    Opener() = std::move(opener);
}
