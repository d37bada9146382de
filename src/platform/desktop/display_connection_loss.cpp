#include "platform/desktop/display_connection_loss.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QtGlobal>

#include <glib.h>

namespace {

QtMessageHandler previousHandler = nullptr;
std::function<void()>& finishing() {
  static std::function<void()>* finish = new std::function<void()>;
  return *finish;
}
bool finishingStarted = false;

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (previousHandler) previousHandler(type, context, message);
  else qt_message_output(type, context, message);
  if (type != QtWarningMsg || finishingStarted || !DisplayConnectionLoss::isLostConnectionMessage(message)) return;
  // The platform plugin says it on the main thread, from the event loop it is about to leave.
  if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) return;
  finishingStarted = true;
  // The plugin warns from inside its own event source, which would run again at the nested
  // loop's first wake-up and end the process there: it is taken out of the loop. (With the plain
  // Unix event loop there is no such source; the finishing then runs only as far as it gets.)
  if (GSource* source = g_main_current_source()) g_source_destroy(source);
  if (std::function<void()> finish = std::exchange(finishing(), nullptr)) finish();
}

}  // namespace

namespace DisplayConnectionLoss {

bool isLostConnectionMessage(const QString& message) {
  // Our windows are X11 ones (on Wayland through XWayland, which ends with the compositor). The
  // Wayland plugin's own last words come from another place in its loop and are not taken.
  return message.startsWith(QLatin1String("The X11 connection broke"));
}

void install(std::function<void()> finish) {
  finishing() = std::move(finish);
  static const bool installed = [] {
    previousHandler = qInstallMessageHandler(onMessage);
    return true;
  }();
  Q_UNUSED(installed);
}

}  // namespace DisplayConnectionLoss
