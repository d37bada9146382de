#include "platform/testing/session_tools.h"

#include <QProcess>

namespace SessionTools {

QString output(const QString& program, const QStringList& arguments, int timeoutMs) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished(1000);
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList visibleWindowsTitled(const QString& title) {
  const QString ids = output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                         QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
  return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QHash<QString, int> windowGeometry(const QString& windowID) {
  QHash<QString, int> values;
  const QString shell =
      output(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowID});
  for (const QString& line : shell.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
  return values;
}

}  // namespace SessionTools
