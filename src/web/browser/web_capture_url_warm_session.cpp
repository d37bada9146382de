#include "web/browser/web_capture_url_warm_session.h"

#include "web/browser/normalized_browser_url.h"

#include <QStringList>

namespace {

int effectiveWarmPort(const QUrl& url) {
  if (url.port() >= 0) return url.port();
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http")) return 80;
  if (scheme == QLatin1String("https")) return 443;
  return -1;
}

QString normalizedWarmPath(const QUrl& url) {
  QString path = url.path();
  if (path.isEmpty()) return QStringLiteral("/");
  if (path.size() >= 2 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path;
}

bool isDottedIPv4(const QStringList& pieces) {
  if (pieces.size() != 4) return false;
  for (const QString& piece : pieces) {
    if (piece.isEmpty() || piece.size() > 3) return false;
    for (QChar c : piece)
      if (!c.isDigit()) return false;
    bool ok = false;
    const int value = piece.toInt(&ok, 10);
    if (!ok || value > 255) return false;
  }
  return true;
}

}  // namespace

std::optional<QUrl> WebCaptureURLWarmSession::goCandidateURL(const QString& text) {
  const WebCaptureResult<QUrl> normalized = normalizedBrowserURL(text);
  if (!normalized.ok()) return std::nullopt;
  const QUrl& url = normalized.value();
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
  if (url.host().isEmpty()) return std::nullopt;
  return url;
}

std::optional<QUrl> WebCaptureURLWarmSession::warmCandidateURL(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  for (QChar c : trimmed)
    if (c.isSpace()) return std::nullopt;
  if (trimmed.toLower().startsWith(QLatin1String("about:"))) return std::nullopt;
  const std::optional<QUrl> url = goCandidateURL(trimmed);
  if (!url || url->host().isEmpty() || !isPlausibleWarmHost(url->host())) return std::nullopt;
  return url;
}

bool WebCaptureURLWarmSession::isPlausibleWarmHost(const QString& host) {
  const QString h = host.toLower();
  if (h == QLatin1String("localhost")) return true;
  if (h.contains(QLatin1Char(':'))) return true;
  const QStringList pieces = h.split(QLatin1Char('.'), Qt::KeepEmptyParts);
  if (pieces.size() < 2) return false;
  for (const QString& piece : pieces)
    if (piece.isEmpty()) return false;
  if (isDottedIPv4(pieces)) return true;
  const QString& last = pieces.last();
  if (last.size() < 2) return false;
  for (QChar c : last)
    if (c.isLetter()) return true;
  return false;
}

bool WebCaptureURLWarmSession::isSameWarmTarget(const QUrl& a, const QUrl& b) {
  if (a.scheme().toLower() != b.scheme().toLower()) return false;
  if (a.host().toLower() != b.host().toLower()) return false;
  if (effectiveWarmPort(a) != effectiveWarmPort(b)) return false;
  if (normalizedWarmPath(a) != normalizedWarmPath(b)) return false;
  if (a.hasQuery() != b.hasQuery() || a.query(QUrl::FullyEncoded) != b.query(QUrl::FullyEncoded)) return false;
  if (a.hasFragment() != b.hasFragment() || a.fragment(QUrl::FullyEncoded) != b.fragment(QUrl::FullyEncoded))
    return false;
  return true;
}

WebCaptureURLWarmSession::AddressEffect WebCaptureURLWarmSession::addressChanged(const QString& text,
                                                                                 const QUrl& currentURL) {
  const std::optional<QUrl> candidate = warmCandidateURL(text);
  const bool showsCandidate = candidate && !currentURL.isEmpty() && isSameWarmTarget(*candidate, currentURL);
  if (phase.kind == Phase::Kind::idle) {
    if (!candidate || showsCandidate) return {};
    phase = Phase::armed(*candidate);
    return {AddressEffect::Kind::arm, *candidate};
  }
  if (!candidate || showsCandidate) {
    phase = Phase::idle();
    return {AddressEffect::Kind::cancel, {}};
  }
  if (isSameWarmTarget(*candidate, phase.url)) return {};
  phase = Phase::armed(*candidate);
  return {AddressEffect::Kind::arm, *candidate};
}

WebCaptureURLWarmSession::PauseEffect WebCaptureURLWarmSession::pauseElapsed(const QUrl& armedURL) {
  if (phase.kind != Phase::Kind::armed || !isSameWarmTarget(armedURL, phase.url)) return {};
  const QUrl url = phase.url;
  phase = Phase::warming(url);
  return {PauseEffect::Kind::startWarmLoad, url};
}

WebCaptureURLWarmSession::GoDecision WebCaptureURLWarmSession::go(const QString& text) {
  const Phase previous = phase;
  phase = Phase::idle();
  const std::optional<QUrl> candidate = goCandidateURL(text);
  if (!candidate) return {GoDecision::Kind::invalid, {}};
  if (previous.kind == Phase::Kind::warming && isSameWarmTarget(*candidate, previous.url))
    return {GoDecision::Kind::adopt, *candidate};
  return {GoDecision::Kind::load, *candidate};
}
