#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the test session's stand-ins for the desktop's programs were asked to open: xdg-open,
// QDesktopServices and BROWSER reach them instead of a real browser, mailer, file manager or
// viewer (scripts/mock_desktop_handler). Each call is a line of desktop-handlers.log in the
// session's tree.
struct DesktopHandlerCall {
  QString role;  // "browser", "mailer", "file-manager", "image-viewer", "media-player", "terminal", "opener"
  QStringList arguments;
};

class DesktopHandlerLog {
 public:
  // Only calls made after construction count.
  DesktopHandlerLog();

  QList<DesktopHandlerCall> calls() const;
  // Outside a test session there are no stand-ins and nothing to read.
  static QString path();

 private:
  qint64 m_start = 0;
};
