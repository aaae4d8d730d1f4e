#pragma once
// Finds the web addresses in a line of received text, as the receive box
// marks them as links: "http://", "https://" or "www." up to the next blank,
// without the punctuation that ends a sentence ("see http://a.example/x, then"
// links exactly "http://a.example/x"). What a link opens is checked again
// when it is clicked (OpenExternalUrl).

#include <QString>

#include <vector>

struct ChatLink
{
    qsizetype start = 0;
    qsizetype length = 0;
    // The address to open: the characters, with "http://" before a bare "www.".
    QString address;
};

class ChatLinkFinder
{
public:
    static std::vector<ChatLink> Find(const QString& text);
};
