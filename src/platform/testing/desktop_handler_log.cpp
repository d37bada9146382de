#include "platform/testing/desktop_handler_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

DesktopHandlerLog::DesktopHandlerLog() {
  const QString file = path();
  if (!file.isEmpty()) m_start = QFileInfo(file).size();
}

QString DesktopHandlerLog::path() {
  const QString session = qEnvironmentVariable("QUILLORA_TEST_SESSION_DIR");
  return session.isEmpty() ? QString() : QDir(session).filePath(QStringLiteral("desktop-handlers.log"));
}

QList<DesktopHandlerCall> DesktopHandlerLog::calls() const {
  QList<DesktopHandlerCall> calls;
  QFile file(path());
  if (path().isEmpty() || !file.open(QIODevice::ReadOnly) || !file.seek(m_start)) return calls;
  // A handler writes its line in one go; a line without its end is still being written.
  const QByteArray text = file.readAll();
  const qsizetype complete = text.lastIndexOf('\n') + 1;
  for (const QByteArray& line : text.left(complete).split('\n')) {
    if (line.isEmpty()) continue;
    QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
    DesktopHandlerCall call;
    call.role = fields.takeFirst();
    call.arguments = fields;
    calls.append(call);
  }
  return calls;
}
