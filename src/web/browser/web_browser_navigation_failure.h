#pragma once

#include <QString>

// Why a load failed, in a user's words: the HTTP status the server answered ("The server
// answered 404 Not Found.") or the network's reason ("The server refused the connection."),
// never the engine's own error-page markup.
namespace WebBrowserNavigationFailure {

// Qt WebEngine's error domains, as QWebEngineLoadingInfo::ErrorDomain numbers them.
enum class Domain { none = 0, internal, connection, certificate, http, ftp, dns, httpStatus };

QString describe(Domain domain, int code, const QString& engineText);
// The standard reason phrase of an HTTP status ("Not Found"), empty for one it does not know.
QString httpReasonPhrase(int status);

}  // namespace WebBrowserNavigationFailure
