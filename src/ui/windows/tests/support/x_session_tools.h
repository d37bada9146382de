#pragma once

#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

// The user's hand (xdotool) and eyes (xwininfo, xprop, xrandr) in the test session.
namespace XSessionTools {

inline QString run(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished(1000);
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

inline void xdotool(const QStringList& arguments) { run(QStringLiteral("/usr/bin/xdotool"), arguments); }

// Press at `from`, move by each step in turn, release; events settle afterwards.
inline void drag(QPoint from, const QList<QPoint>& steps) {
  QStringList args{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                   QStringLiteral("mousedown"), QStringLiteral("1")};
  QPoint at = from;
  for (const QPoint& step : steps) {
    at += step;
    args << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
         << QString::number(at.x()) << QString::number(at.y());
  }
  args << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mouseup") << QStringLiteral("1");
  xdotool(args);
}

// The same drag with the event loop running between its steps, for what answers the press
// while the button is still down (the window manager's own move).
inline void liveDrag(QPoint from, const QList<QPoint>& steps) {
  xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()), QStringLiteral("mousedown"),
           QStringLiteral("1")});
  QTest::qWait(200);
  QPoint at = from;
  for (const QPoint& step : steps) {
    at += step;
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    QTest::qWait(100);
  }
  xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
  QTest::qWait(200);
}

// The window's outer position as the X server has it (xwininfo's absolute upper-left).
inline QPoint serverPosition(quint32 id) {
  const QString info = run(QStringLiteral("/usr/bin/xwininfo"), {QStringLiteral("-id"), QString::number(id)});
  const auto x = QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(info);
  const auto y = QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(info);
  if (!x.hasMatch() || !y.hasMatch()) return QPoint(-99999, -99999);
  return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

inline QString xprop(quint32 id, const QString& property) {
  return run(QStringLiteral("/usr/bin/xprop"), {QStringLiteral("-id"), QString::number(id), property});
}

inline QString rootProperty(const QString& property) {
  return run(QStringLiteral("/usr/bin/xprop"), {QStringLiteral("-root"), property});
}

}  // namespace XSessionTools
