#include "platform/net/origin_cookie_jar.h"

#include <QNetworkCookie>
#include <QUrl>

OriginCookieJar::OriginCookieJar(QObject* parent) : QNetworkCookieJar(parent) {}

OriginCookieJar::~OriginCookieJar() = default;

QString OriginCookieJar::originOf(const QUrl& url) {
  if (url.host().isEmpty()) return {};
  const QString scheme = url.scheme().toLower();
  const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
  return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') + QString::number(port);
}

QList<QNetworkCookie> OriginCookieJar::cookiesForUrl(const QUrl& url) const {
  const auto drawer = m_drawers.constFind(originOf(url));
  return drawer == m_drawers.cend() ? QList<QNetworkCookie>() : (*drawer)->cookiesForUrl(url);
}

bool OriginCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) {
  const QString origin = originOf(url);
  if (origin.isEmpty()) return false;
  std::shared_ptr<QNetworkCookieJar>& drawer = m_drawers[origin];
  if (!drawer) drawer = std::make_shared<QNetworkCookieJar>();
  return drawer->setCookiesFromUrl(cookies, url);
}

// A cookie named without the address it came from has no origin to go to: such calls are refused.
bool OriginCookieJar::insertCookie(const QNetworkCookie&) { return false; }
bool OriginCookieJar::updateCookie(const QNetworkCookie&) { return false; }

bool OriginCookieJar::deleteCookie(const QNetworkCookie& cookie) {
  bool deleted = false;
  for (const auto& drawer : std::as_const(m_drawers)) deleted = drawer->deleteCookie(cookie) || deleted;
  return deleted;
}
