#pragma once

#include "platform/testing/media_tools.h"
#include "platform/testing/session_tools.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

// What the audio-only window's session tests read from the sound server and do with the pointer.
namespace AudioOnlyWindowTestTools {

// The recording streams open on the session's sound server, one line each.
inline QStringList sourceOutputs() {
  QString out;
  MediaTools::pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")}, &out);
  return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline QString sourceIndex(const QString& name) {
  QString out;
  MediaTools::pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")}, &out);
  for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    if (line.section(QLatin1Char('\t'), 1, 1) == name) return line.section(QLatin1Char('\t'), 0, 0);
  return {};
}

// A real click of the X server's pointer at a point of the widget (its centre by default).
inline void click(const QWidget* widget, QPoint local = QPoint(-1, -1)) {
  if (local.x() < 0) local = widget->rect().center();
  const QPoint at = widget->mapToGlobal(local);
  SessionTools::output(QStringLiteral("/usr/bin/xdotool"),
                       {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                        QStringLiteral("click"), QStringLiteral("1")});
}

}  // namespace AudioOnlyWindowTestTools
