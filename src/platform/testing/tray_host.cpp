#include "platform/testing/tray_host.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QProcess>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>


namespace {

QString runXwininfo(const QStringList& arguments) {
  QProcess p;
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(QStringLiteral("/usr/bin/xwininfo"), arguments);
  if (!p.waitForFinished(5000)) {
    p.kill();
    p.waitForFinished(1000);
    return {};
  }
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The id of trayer's panel window, the one icons dock into: instance "panel", class "trayer".
QString trayerWindow() {
  static const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-f]+) .*\\(\"panel\" \"trayer\"\\)"),
                                       QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = line.match(TrayHost::windowTree());
  return match.hasMatch() ? match.captured(1) : QString();
}

// The windows of this WM_CLASS class shown now (their ids).
QStringList shownWindowsOf(const QString& windowClass) {
  QProcess p;
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(QStringLiteral("/usr/bin/xdotool"),
          {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
           QStringLiteral("^%1$").arg(QRegularExpression::escape(windowClass))});
  if (!p.waitForFinished(5000)) {
    p.kill();
    p.waitForFinished(1000);
    return {};
  }
  return QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool rightClick(const QPoint& at) {
  QProcess click;
  click.setStandardInputFile(QProcess::nullDevice());
  click.start(QStringLiteral("/usr/bin/xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                   QString::number(at.y()), QStringLiteral("click"), QStringLiteral("3")});
  return click.waitForFinished(5000) && click.exitCode() == 0;
}

// trayer docks an icon before it has grown its panel to fit and aligned it again, so an icon read
// as soon as it docks can be elsewhere a moment later, and a click there reaches another window:
// the icon's place once three reads in a row agree.
std::optional<QPoint> settledIconCentre(const QString& windowClass, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  std::optional<QPoint> last;
  int agreeing = 0;
  while (timer.elapsed() < timeoutMs) {
    const std::optional<QPoint> now = TrayHost::iconCentre(windowClass);
    agreeing = now && now == last ? agreeing + 1 : 0;
    last = now;
    if (agreeing >= 2) break;
    QThread::msleep(200);
  }
  return last;
}

}  // namespace

bool TrayHost::openMenu(const QPoint& icon, const QString& windowClass, int timeoutMs) {
  const QStringList before = shownWindowsOf(windowClass);
  QPoint clicked = settledIconCentre(windowClass, 10000).value_or(icon);
  if (!rightClick(clicked)) return false;
  QElapsedTimer timer, sinceClick;
  timer.start();
  sinceClick.start();
  while (timer.elapsed() < timeoutMs) {
    const QStringList shown = shownWindowsOf(windowClass);
    if (std::any_of(shown.cbegin(), shown.cend(), [&before](const QString& id) { return !before.contains(id); })) {
      // Mapped; the menu takes the keyboard right after.
      QThread::msleep(250);
      return true;
    }
    // An icon that moved after the click was not where the click went: the click reached another
    // window and no menu comes. One that stayed put is left alone, as a second click would close
    // a menu that is merely slow to show.
    if (sinceClick.elapsed() > 3000) {
      const std::optional<QPoint> now = iconCentre(windowClass);
      if (now && *now != clicked) {
        clicked = settledIconCentre(windowClass, 5000).value_or(*now);
        if (!rightClick(clicked)) return false;
        sinceClick.restart();
      }
    }
    QThread::msleep(100);
  }
  return false;
}

QString TrayHost::executable() {
  const QString path = QStringLiteral("/usr/bin/trayer");
  return QFileInfo(path).isExecutable() ? path : QString();
}

bool TrayHost::start(int timeoutMs) {
  if (isRunning()) return true;
  const QString program = executable();
  if (program.isEmpty()) return false;
  m_process.setStandardInputFile(QProcess::nullDevice());
  m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_process.setStandardOutputFile(QProcess::nullDevice());
  m_process.start(program, {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                            QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                            QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"),
                            QStringLiteral("true"), QStringLiteral("--transparent"), QStringLiteral("false")});
  if (!m_process.waitForStarted(5000)) return false;
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < timeoutMs) {
    if (!trayerWindow().isEmpty()) return true;
    QThread::msleep(100);
  }
  return false;
}

void TrayHost::stop() {
  if (!isRunning()) return;
  // Our own child, by its PID.
  m_process.terminate();
  if (!m_process.waitForFinished(3000)) {
    m_process.kill();
    m_process.waitForFinished(3000);
  }
}

QString TrayHost::panelTree() {
  const QString panel = trayerWindow();
  if (panel.isEmpty()) return {};
  return runXwininfo({QStringLiteral("-tree"), QStringLiteral("-id"), panel});
}

QString TrayHost::windowTree() { return runXwininfo({QStringLiteral("-root"), QStringLiteral("-tree")}); }

std::optional<QPoint> TrayHost::iconCentre(const QString& windowClass) {
  const QRegularExpression line(
      QStringLiteral("^\\s*(0x[0-9a-f]+) .*\\(\"[^\"]*\" \"%1\"\\)").arg(QRegularExpression::escape(windowClass)),
      QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = line.match(panelTree());
  if (!match.hasMatch()) return std::nullopt;
  const QString info = runXwininfo({QStringLiteral("-id"), match.captured(1)});
  if (info.isEmpty()) return std::nullopt;
  auto field = [&info](const char* name) {
    const QRegularExpression re(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
    return re.match(info).captured(1).toInt();
  };
  return QPoint(field("Absolute upper-left X") + field("Width") / 2, field("Absolute upper-left Y") + field("Height") / 2);
}
