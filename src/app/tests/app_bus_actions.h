#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A method of the running application's actions on the session bus, called as a script calls
// it (gdbus), with what it answered.
struct AppBusCall {
  int exitCode = -1;  // -1 when gdbus did not finish
  QString output;
  explicit operator bool() const { return exitCode == 0; }
};

inline AppBusCall callAppAction(const QString& method, const QStringList& arguments = {}) {
  QProcess gdbus;
  gdbus.setProcessChannelMode(QProcess::MergedChannels);
  gdbus.start(QStringLiteral("gdbus"),
              QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                          QStringLiteral("com.orbitalquarry.Quillora"), QStringLiteral("--object-path"),
                          QStringLiteral("/com/orbitalquarry/Quillora/Actions"), QStringLiteral("--method"),
                          QStringLiteral("com.orbitalquarry.Quillora.Actions.") + method} +
                  arguments);
  if (!gdbus.waitForFinished(30000)) {
    gdbus.kill();
    gdbus.waitForFinished();
    return {};
  }
  return {gdbus.exitStatus() == QProcess::NormalExit ? gdbus.exitCode() : -1, QString::fromUtf8(gdbus.readAll())};
}
