#include "web/browser/normalized_browser_url.h"

#include "web/browser/browser_url_rules.h"

namespace {

bool isHttpScheme(const QString& scheme) {
  const QString lower = scheme.toLower();
  return lower == QLatin1String("http") || lower == QLatin1String("https");
}

// A text like "ftp://x", "about:blank", "javascript:…" or "localhost:8080" names a scheme that
// is no web address; "example.com:8080" and "127.0.0.1:8080" are a host with a port instead.
bool namesAnotherScheme(const QString& text) {
  const qsizetype colon = text.indexOf(QLatin1Char(':'));
  if (colon < 0) return false;
  const QString candidate = text.left(colon);
  if (candidate.isEmpty()) return false;
  const QList<uint> scalars = candidate.toUcs4();
  if (!QChar::isLetter(char32_t(scalars.first()))) return false;
  for (uint scalar : scalars) {
    const char32_t c = char32_t(scalar);
    if (!(QChar::isLetterOrNumber(c) || c == U'+' || c == U'-' || c == U'.')) return false;
  }
  return text.mid(colon + 1).startsWith(QLatin1String("//")) || !candidate.contains(QLatin1Char('.'));
}

}  // namespace

WebCaptureResult<QUrl> normalizedBrowserURL(const QString& typed) {
  const QString text = typed.trimmed();
  if (text.isEmpty()) return WebCaptureError::invalidURL(typed);

  const QUrl parsed(text, QUrl::StrictMode);
  if (parsed.isValid() && !parsed.scheme().isEmpty() && isHttpScheme(parsed.scheme())) {
    if (isBrowsableURL(parsed)) return parsed;
    return WebCaptureError::invalidURL(typed);
  }
  if (namesAnotherScheme(text)) return WebCaptureError::invalidURL(typed);

  const QUrl completed(QStringLiteral("https://") + text, QUrl::StrictMode);
  if (completed.isValid() && isBrowsableURL(completed)) return completed;
  return WebCaptureError::invalidURL(typed);
}
