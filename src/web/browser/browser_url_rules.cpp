#include "web/browser/browser_url_rules.h"

#include <QSet>
#include <QString>

namespace {

const QSet<QString>& browsableSchemes() {
  static const QSet<QString> schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("about")};
  return schemes;
}

}  // namespace

bool isBrowsableURL(const QUrl& url) {
  if (url.isEmpty() || url.scheme().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  if (!browsableSchemes().contains(scheme)) return false;
  if (scheme == QLatin1String("about")) {
    // Other about: names are Chromium's own internal pages, never a page of ours.
    const QString path = url.path().toLower();
    return path.isEmpty() || path == QLatin1String("blank") || path == QLatin1String("srcdoc");
  }
  return !url.host().isEmpty();
}

bool isBlankPageURL(const QUrl& url) {
  if (url.isEmpty()) return true;
  const QString text = url.toString().trimmed().toLower();
  if (text.isEmpty() || text == QLatin1String("about:blank")) return true;
  if (url.scheme().isEmpty() || url.scheme().toLower() != QLatin1String("about")) return false;
  const QString path = url.path();
  return path.isEmpty() || path.toLower() == QLatin1String("blank");
}
