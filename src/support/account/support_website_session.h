#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class SupportServiceConfiguration;

// The application's session as the support web site's own client keeps it: one JSON record in
// the page's local storage under "sb-<project reference>-auth-token". Support pages get it
// written at document start (unless the site holds a complete session of its own) or removed
// when the application is signed out.
namespace SupportWebsiteSession {

QString storageKey(const SupportServiceConfiguration& configuration);
// The record for the two tokens, compact JSON; none when either is empty. `storedEmail` is the
// e-mail remembered for the account ("SupportAccountEmail"), used when the token names none.
std::optional<QString> sessionRecord(const QString& accessToken, const QString& refreshToken,
                                     const QString& storedEmail, qint64 nowSeconds);
// With a record: the script that stores it, but only on https pages of `hosts` and never over a
// complete session already there. Without one (none or empty): the script that removes the entry.
QString localStorageSessionScript(const QString& key, const std::optional<QString>& sessionJSON,
                                  const QStringList& hosts);

}  // namespace SupportWebsiteSession
