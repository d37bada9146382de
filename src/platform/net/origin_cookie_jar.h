#pragma once

#include <QHash>
#include <QNetworkCookieJar>
#include <memory>

// A cookie jar with a drawer per origin (scheme, host and port): a cookie is sent back only to
// the origin that set it. Cookies themselves carry no port, so a plain jar would hand a
// service's session cookie to any other port of the same host, or to a sibling host its Domain
// names; here each origin sees only its own.
class OriginCookieJar final : public QNetworkCookieJar {
 public:
  explicit OriginCookieJar(QObject* parent = nullptr);
  ~OriginCookieJar() override;

  // "scheme://host:port", the scheme's own port when the address names none; empty when the
  // address has no host.
  static QString originOf(const QUrl& url);

  QList<QNetworkCookie> cookiesForUrl(const QUrl& url) const override;
  bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override;
  bool insertCookie(const QNetworkCookie& cookie) override;
  bool updateCookie(const QNetworkCookie& cookie) override;
  bool deleteCookie(const QNetworkCookie& cookie) override;

 private:
  QHash<QString, std::shared_ptr<QNetworkCookieJar>> m_drawers;
};
