// web-capture-probe <url> [--diagnostics] [--save] [--size WxH]
//
// Loads one page in a capture tab shown in a window (1280×1000 unless told), captures the whole
// page, and prints the image's size and every rendering problem; with --save it writes the PNG
// where the application would and prints its path. Exit status 0 on success, 1 on a failed
// capture or save, 2 on bad arguments.

#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "platform/web/web_rendering.h"
#include "settings/store/app_settings.h"
#include "web/browser/web_browser_drop_blocking_web_view.h"
#include "web/capture/fullpage/web_capture_image_save.h"
#include "web/capture/views/web_capture_web_view_layout_host.h"
#include "web/capture/web_capture_engine.h"
#include "web/capture/web_capture_snapshot_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <memory>

namespace {

struct ProbeArguments {
  QUrl url;
  bool diagnostics = false;
  bool save = false;
  QSize size{1280, 1000};
};

std::optional<ProbeArguments> parseProbeArguments(const QStringList& arguments) {
  ProbeArguments parsed;
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments.at(i);
    if (argument == QLatin1String("--diagnostics")) {
      parsed.diagnostics = true;
    } else if (argument == QLatin1String("--save")) {
      parsed.save = true;
    } else if (argument == QLatin1String("--size") && i + 1 < arguments.size()) {
      const QStringList parts = arguments.at(++i).split(QLatin1Char('x'));
      if (parts.size() != 2 || parts[0].toInt() < 100 || parts[1].toInt() < 100) return std::nullopt;
      parsed.size = QSize(parts[0].toInt(), parts[1].toInt());
    } else if (!argument.startsWith(QLatin1String("--")) && parsed.url.isEmpty()) {
      parsed.url = QUrl::fromUserInput(argument);
    } else {
      return std::nullopt;
    }
  }
  if (!parsed.url.isValid() || parsed.url.isEmpty()) return std::nullopt;
  return parsed;
}

void printLine(FILE* stream, const QString& text) {
  std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
  std::fflush(stream);
}

// The probe's whole run; the task keeps itself in its own frame until it ends.
QCoro::Task<void> runProbe(WebCaptureEngine* engine, QUuid tab, ProbeArguments arguments, int* status) {
  WebCaptureStep<WebCaptureFullPageCaptureProduct> captured = co_await engine->snapshotService().captureFullPage(
      tab, std::nullopt, std::nullopt, std::nullopt, true, WebCaptureCancellationToken());
  if (!captured.ok()) {
    printLine(stderr, captured.isCancelled() ? QStringLiteral("capture cancelled")
                                             : QStringLiteral("capture failed: ") + captured.error().description());
    *status = 1;
    QApplication::exit(1);
    co_return;
  }
  const WebCaptureFullPageCaptureProduct& product = captured.value();
  printLine(stdout, QStringLiteral("image %1x%2 scale %3 page %4x%5")
                        .arg(product.image.width())
                        .arg(product.image.height())
                        .arg(product.image.devicePixelRatio())
                        .arg(product.pageWidth)
                        .arg(product.pageHeight));
  for (const QString& problem : product.renderingProblems) printLine(stderr, QStringLiteral("problem: ") + problem);
  if (!arguments.save) {
    QApplication::exit(0);
    co_return;
  }
  WebCaptureImageSave::saveWebCaptureImage(
      product.image, arguments.url, AppSettings::shared(), Scheduler::main(),
      [status](const WebCaptureSaveOutcome& outcome) {
        if (const auto* path = std::get_if<QString>(&outcome)) {
          printLine(stdout, QStringLiteral("saved ") + *path);
          *status = 0;
        } else {
          printLine(stderr, QStringLiteral("save failed: ") + std::get<WebCaptureSaveError>(outcome).description());
          *status = 1;
        }
        QApplication::exit(*status);
      });
}

}  // namespace

int main(int argc, char** argv) {
  configureWebRendering();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillora"));
  QApplication::setOrganizationDomain(QStringLiteral("quillora.com"));
  const std::optional<ProbeArguments> arguments = parseProbeArguments(QApplication::arguments());
  if (!arguments) {
    printLine(stderr, QStringLiteral("usage: web-capture-probe <url> [--diagnostics] [--save] [--size WxH]"));
    return 2;
  }

  // The tab's settings live in a private store: the probe turns networking and diagnostics on
  // without touching the user's; the save reads the user's output folder settings.
  std::unique_ptr<UserDefaults> scratch = UserDefaults::makeScratch();
  NotificationCenter center;
  AppSettings tabSettings(*scratch, center, Scheduler::main());
  tabSettings.setWebCaptureNetworkEnabled(true);
  if (arguments->diagnostics) scratch->set(QStringLiteral("WebCaptureDiagnosticsEnabled"), true);

  int status = 1;
  {
    WebCaptureEngine engine(tabSettings, *scratch);
    const QUuid tab = engine.createTab();
    WebCaptureWebViewLayoutHost host(engine.webView(tab));
    host.resize(arguments->size);
    host.show();
    if (const auto error = engine.load(arguments->url, tab)) {
      printLine(stderr, QStringLiteral("load failed: ") + error->description());
      return 1;
    }
    QElapsedTimer loading;
    loading.start();
    QTimer poll;
    bool started = false;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
      if (started) return;
      const auto state = engine.navigationState(tab);
      const bool ready = state && !state->isLoading && state->isDocumentReady;
      if (!ready && loading.elapsed() < 60000) return;
      started = true;
      poll.stop();
      if (!ready) {
        printLine(stderr, QStringLiteral("load failed: the page did not finish loading within 60 s"));
        QApplication::exit(1);
        return;
      }
      runProbe(&engine, tab, *arguments, &status);
    });
    engine.onNavigationFailed = [](const QUuid&, const QString& message) {
      printLine(stderr, QStringLiteral("navigation failed: ") + message);
    };
    poll.start(50);
    status = QApplication::exec();
  }
  return status;
}
