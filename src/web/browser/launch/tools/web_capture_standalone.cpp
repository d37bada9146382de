// web-capture-standalone <url> [--reference X,Y,W,H] [--capture]
//
// Opens one standalone capture window at <url>, as the launch picker does, and prints its frame
// ("window X Y W H"). With --reference the window is placed against that frame; with --capture
// it captures the page once it has loaded, prints the status line ("Saved …" or the error) and
// exits. Web-capture networking is switched on in a private settings store; the capture is
// saved and entered where the application would. Exit status 0 on success, 1 on a failed load
// or capture, 2 on bad arguments.

#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "platform/web/web_rendering.h"
#include "settings/store/app_settings.h"
#include "web/browser/launch/views/standalone_web_capture_window_controller.h"
#include "web/capture/views/web_capture_browser_window.h"
#include "web/capture/web_capture_history_file_store.h"
#include "history/web_capture_history_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace {

void standalonePrint(FILE* stream, const QString& text) {
  std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
  std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
  configureWebRendering();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillora"));
  QApplication::setOrganizationDomain(QStringLiteral("quillora.com"));
  const QStringList arguments = QApplication::arguments();
  QString address;
  std::optional<QRectF> reference;
  bool capture = false;
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments.at(i);
    if (argument == QLatin1String("--capture")) {
      capture = true;
    } else if (argument == QLatin1String("--reference") && i + 1 < arguments.size()) {
      const QStringList parts = arguments.at(++i).split(QLatin1Char(','));
      if (parts.size() != 4) address.clear(), i = int(arguments.size());
      else reference = QRectF(parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble());
    } else if (!argument.startsWith(QLatin1String("--")) && address.isEmpty()) {
      address = argument;
    } else {
      address.clear();
      break;
    }
  }
  if (address.isEmpty()) {
    standalonePrint(stderr, QStringLiteral("usage: web-capture-standalone <url> [--reference X,Y,W,H] [--capture]"));
    return 2;
  }

  std::unique_ptr<UserDefaults> scratch = UserDefaults::makeScratch();
  NotificationCenter center;
  AppSettings settings(*scratch, center, Scheduler::main());
  settings.setWebCaptureNetworkEnabled(true);
  // Only a capture enters the library.
  if (capture) WebCaptureHistoryStore::install(&WebCaptureHistoryFileStore::shared());
  StandaloneWebCaptureWindowController::environmentFactory() = [&] {
    WebCaptureViewModelEnvironment environment = WebCaptureViewModelEnvironment::standard();
    environment.settings = &settings;
    environment.defaults = scratch.get();
    environment.center = &center;
    environment.saveImage = [&settings](const QImage& image, const std::optional<QUrl>& pageURL,
                                        std::function<void(const WebCaptureSaveOutcome&)> completion) {
      WebCaptureImageSave::saveWebCaptureImage(image, pageURL, settings, Scheduler::main(), std::move(completion));
    };
    return environment;
  };

  // Typed text, as the launch picker would hand it over: not normalised here.
  StandaloneWebCaptureWindowController* controller =
      StandaloneWebCaptureWindowController::openWindow(QUrl(address), reference);
  if (!controller) return 1;
  const QRect frame = controller->window()->geometry();
  standalonePrint(stdout, QStringLiteral("window %1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()));
  if (const auto status = controller->viewModel().statusMessage()) standalonePrint(stdout, QStringLiteral("status ") + *status);
  standalonePrint(stdout, QStringLiteral("address ") + controller->viewModel().urlFieldText());
  if (!capture) return app.exec();

  QElapsedTimer waited;
  waited.start();
  QTimer poll;
  bool started = false;
  int status = 1;
  QObject::connect(&poll, &QTimer::timeout, &app, [&] {
    StandaloneWebCaptureViewModel& model = controller->viewModel();
    if (!started) {
      if (model.canStartCapture()) {
        started = true;
        model.captureFullPage();
      } else if (waited.elapsed() > 60000) {
        standalonePrint(stderr, QStringLiteral("the page did not finish loading within 60 s"));
        QApplication::exit(1);
      }
      return;
    }
    const auto message = model.statusMessage();
    if (message && message->startsWith(QLatin1String("Saved "))) {
      standalonePrint(stdout, QStringLiteral("status ") + *message);
      status = 0;
      QApplication::exit(0);
    } else if (message && !message->startsWith(QLatin1String("Capturing"))) {
      standalonePrint(stderr, QStringLiteral("status ") + *message);
      QApplication::exit(1);
    } else if (waited.elapsed() > 180000) {
      standalonePrint(stderr, QStringLiteral("the capture did not finish within 180 s"));
      QApplication::exit(1);
    }
  });
  poll.start(100);
  app.exec();
  return status;
}
