#include "platform/foundation/log_scrubber.h"

#include <QDir>
#include <QRegularExpression>

namespace LogScrubber {

QString scrubPaths(const QString& text) {
  // \S in Qt's (PCRE2) syntax with UCP covers Unicode spaces and line breaks, as the rule needs.
  static const QRegularExpression pathRun(QStringLiteral("/\\S*/\\S*"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  QString out = text;
  out.replace(pathRun, QStringLiteral("[PATH]"));
  return out;
}

QString scrubHome(const QString& text, const QString& homePath) {
  QString home = homePath.isEmpty() ? QDir::homePath() : homePath;
  while (home.size() > 1 && home.endsWith(QLatin1Char('/'))) home.chop(1);
  if (home.size() <= 1) return text;
  // Only whole components: "/home/al" must not eat the start of "/home/alice".
  const QRegularExpression homeRun(QRegularExpression::escape(home) + QStringLiteral("(?=/|$|[^\\w.-])"));
  QString out = text;
  out.replace(homeRun, QStringLiteral("/Users/[USER]"));
  return out;
}

}  // namespace LogScrubber
