#pragma once
// The updater is started by its URL scheme "IVRAUpdate://version-address-
// download-locale-1-" when the version check finds a newer client. The
// address is made only from a reply that passed validation, with every field
// percent-escaped, so a server cannot smuggle other arguments into it.

#include "AMFVariant.h"

#include <QString>

enum class VersionReplyStatus {
    Current,     // a boolean result: this client is current
    NewVersion,  // a valid [version, download address]
    Invalid,     // anything else: the check failed
};

struct VersionReply
{
    QString version;         // letters, digits, ".", "_" and "-", at most 64
    QString downloadAddress; // an http or https address, at most 2048
};

// Reads the `result` of "Config"/"getversion".
VersionReplyStatus ReadVersionReply(const AMFVariant& result, VersionReply& reply);

// "IVRAUpdate://%s-%s-%s-%s-1-" with the version, the address copy
// (MeetingAddress::BuildUpdaterCopy), the download address and the locale
// name, each escaped.
QString BuildUpdaterUrl(const VersionReply& reply, const QString& addressCopy, const QString& localeName);

// Hands the address to xdg-open (no shell in between). False when it could
// not be started.
bool StartUpdater(const QString& updaterUrl);
