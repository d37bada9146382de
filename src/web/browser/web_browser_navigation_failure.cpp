#include "web/browser/web_browser_navigation_failure.h"

#include <QRegularExpression>

namespace WebBrowserNavigationFailure {

namespace {

struct NetworkReason {
  int code;
  const char* text;
};

// Chromium's network error numbers (net::ERR_*) that a page load meets, in plain words.
constexpr NetworkReason kNetworkReasons[] = {
    {-2, "The page could not be loaded."},
    {-6, "The file was not found."},
    {-7, "The server took too long to answer."},
    {-10, "Access to the page was denied."},
    {-20, "The page was blocked."},
    {-21, "The network changed while the page was loading."},
    {-27, "The server's answer was blocked."},
    {-100, "The server closed the connection."},
    {-101, "The connection was reset."},
    {-102, "The server refused the connection."},
    {-104, "The connection to the server failed."},
    {-105, "The server's address could not be found."},
    {-106, "The computer is not connected to a network."},
    {-107, "A secure connection to the server could not be made."},
    {-109, "The server's address cannot be reached."},
    {-113, "The server uses security the browser does not support."},
    {-118, "The connection to the server timed out."},
    {-130, "The proxy server could not be reached."},
    {-137, "The server's address could not be looked up."},
    {-200, "The server's certificate does not match its address."},
    {-201, "The server's certificate has expired or is not yet valid."},
    {-202, "The server's certificate is not trusted."},
    {-300, "The address is not valid."},
    {-301, "The address uses a scheme that is not allowed."},
    {-302, "The address uses a scheme the browser does not know."},
    {-310, "The page redirected too many times."},
    {-320, "The server sent an answer the browser cannot read."},
    {-324, "The server sent no data."},
    {-501, "The server's answer was not secure."},
};

struct StatusPhrase {
  int status;
  const char* phrase;
};

constexpr StatusPhrase kStatusPhrases[] = {
    {400, "Bad Request"},        {401, "Unauthorized"},          {402, "Payment Required"},
    {403, "Forbidden"},          {404, "Not Found"},             {405, "Method Not Allowed"},
    {406, "Not Acceptable"},     {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},    {409, "Conflict"},              {410, "Gone"},
    {411, "Length Required"},    {412, "Precondition Failed"},   {413, "Content Too Large"},
    {414, "URI Too Long"},       {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"}, {421, "Misdirected Request"},   {422, "Unprocessable Content"},
    {423, "Locked"},             {424, "Failed Dependency"},     {425, "Too Early"},
    {426, "Upgrade Required"},   {428, "Precondition Required"}, {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},                    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"}, {501, "Not Implemented"},    {502, "Bad Gateway"},
    {503, "Service Unavailable"}, {504, "Gateway Timeout"},      {505, "HTTP Version Not Supported"},
    {507, "Insufficient Storage"}, {508, "Loop Detected"},       {511, "Network Authentication Required"},
};

// The engine's text with its markup and its empty placeholders gone; empty when nothing that
// reads as a sentence is left.
QString plainEngineText(const QString& text) {
  static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
  static const QRegularExpression spaces(QStringLiteral("\\s+"));
  QString plain = QString(text).remove(tags).replace(spaces, QStringLiteral(" ")).trimmed();
  if (plain.contains(QLatin1Char('<')) || plain.contains(QLatin1Char('>'))) return {};
  while (plain.endsWith(QLatin1Char(':'))) plain.chop(1);
  if (plain.startsWith(QLatin1String("net::"))) return {};
  return plain;
}

}  // namespace

QString httpReasonPhrase(int status) {
  for (const StatusPhrase& entry : kStatusPhrases)
    if (entry.status == status) return QString::fromLatin1(entry.phrase);
  return {};
}

QString describe(Domain domain, int code, const QString& engineText) {
  if (domain == Domain::httpStatus || (domain == Domain::http && code >= 400 && code < 600)) {
    const QString phrase = httpReasonPhrase(code);
    return phrase.isEmpty() ? QStringLiteral("The server answered with HTTP status %1.").arg(code)
                            : QStringLiteral("The server answered %1 %2.").arg(code).arg(phrase);
  }
  for (const NetworkReason& reason : kNetworkReasons)
    if (reason.code == code) return QString::fromUtf8(reason.text);
  const QString plain = plainEngineText(engineText);
  if (!plain.isEmpty()) return plain.endsWith(QLatin1Char('.')) ? plain : plain + QLatin1Char('.');
  return code != 0 ? QStringLiteral("The page could not be loaded (error %1).").arg(code)
                   : QStringLiteral("The page could not be loaded.");
}

}  // namespace WebBrowserNavigationFailure
