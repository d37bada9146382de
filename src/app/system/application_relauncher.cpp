#include "app/system/application_relauncher.h"

#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"

#include <QFileInfo>
#include <QProcess>

namespace {

void presentRestartFailure(const QString& detail) {
  AlertRequest alert;
  alert.title = QStringLiteral("Could Not Restart Quillora");
  alert.message = detail;
  alert.style = AlertRequest::Style::warning;
  alert.buttons = {QStringLiteral("OK")};
  alert.cancelButton = 0;
  AlertPresenter::current().present(alert, [](int) {});
}

}  // namespace

void ApplicationRelauncher::relaunch() {
  if (m_env.quitHeldBackBecause) {
    if (const std::optional<QString> reason = m_env.quitHeldBackBecause()) {
      qlog(QStringLiteral("🚫 ApplicationRelauncher: restart refused — ") + *reason);
      presentRestartFailure(QStringLiteral("Quillora cannot quit right now: %1.").arg(*reason));
      return;
    }
  }
  if (m_env.releaseLock) m_env.releaseLock();
  QString error;
  if (!QFileInfo(m_env.program).isExecutable()) {
    error = QStringLiteral("%1 cannot be run.").arg(m_env.program);
  } else {
    QProcess process;
    process.setProgram(m_env.program);
    process.setArguments(m_env.arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached()) error = process.errorString();
  }
  if (!error.isEmpty()) {
    qlog(QStringLiteral("❌ ApplicationRelauncher: failed to open new instance: ") + error);
    if (m_env.acquireLock) m_env.acquireLock();
    presentRestartFailure(error);
    return;
  }
  qlog(QStringLiteral("🔄 ApplicationRelauncher: new instance started, quitting this one"));
  if (m_env.terminate) m_env.terminate();
}
