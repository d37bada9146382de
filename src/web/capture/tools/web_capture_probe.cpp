// web-capture-probe <url> [--diagnostics] [--save] [--scans] [--size WxH]
//
// Loads one page in a capture tab shown in a window (1280×1000 unless told), captures the whole
// page, and prints the image's size and every rendering problem; with --save it writes the PNG
// where the application would and prints its path. Exit status 0 on success, 1 on a failed
// capture or save, 2 on bad arguments.
//
// With --scans the page goes through the page scan coordinator as "Capture Full Page" sends it:
// scans until two agree, the scan log, the final save, with the scan side panel over the page.
// It prints each status line ("status: …"), the saved path, then each thumbnail's centre on the
// screen ("thumbnail <n> <x> <y>"), and stays until a thumbnail's detail was opened ("detail
// <n> image <w>x<h> shown <w>x<h>") and closed ("detail closed"), or 120 s passed.

#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "platform/web/web_rendering.h"
#include "settings/store/app_settings.h"
#include "web/browser/web_browser_drop_blocking_web_view.h"
#include "web/capture/fullpage/scans/views/web_capture_scan_preview_detail.h"
#include "web/capture/fullpage/scans/views/web_capture_scan_side_panel.h"
#include "web/capture/fullpage/scans/web_capture_page_scan_coordinator.h"
#include "web/capture/fullpage/scans/web_capture_scan_log.h"
#include "web/capture/fullpage/web_capture_image_save.h"
#include "web/capture/views/web_capture_web_view_layout_host.h"
#include "web/capture/web_capture_engine.h"
#include "web/capture/web_capture_snapshot_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QToolButton>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

struct ProbeArguments {
  QUrl url;
  bool diagnostics = false;
  bool save = false;
  bool scans = false;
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
    } else if (argument == QLatin1String("--scans")) {
      parsed.scans = true;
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
// CLOCK_MONOTONIC in milliseconds, the clock an outside watcher (bench/web-capture-stalls) keeps.
qint64 monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QCoro::Task<void> runProbe(WebCaptureEngine* engine, QUuid tab, ProbeArguments arguments, int* status) {
  printLine(stdout, QStringLiteral("capture began %1").arg(monotonicMs()));
  WebCaptureStep<WebCaptureFullPageCaptureProduct> captured = co_await engine->snapshotService().captureFullPage(
      tab, std::nullopt, std::nullopt, std::nullopt, true, WebCaptureCancellationToken());
  printLine(stdout, QStringLiteral("capture ended %1").arg(monotonicMs()));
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

// The scans door: the coordinator as a capture window owns it, its panel over the page.
class ProbeScanRun : public QObject {
 public:
  ProbeScanRun(WebCaptureEngine& engine, QWidget& page, QUuid tab, QUrl url, int* status)
      : m_engine(engine), m_tab(tab), m_url(std::move(url)), m_status(status) {
    m_scans = new WebCapturePageScanCoordinator(WebCaptureScanLog::shared(), UserDefaults::standard(), this);
    m_panel = new WebCaptureScanSidePanel(*m_scans, &page);
    m_panel->setGeometry(page.width() - WebCaptureScanSidePanel::kWidth, 0, WebCaptureScanSidePanel::kWidth,
                         page.height());
    m_panel->raise();
    m_panel->show();
    m_scans->onSaveFinalImage = [this](const QImage& image, const std::optional<QUrl>& pageURL,
                                       WebCapturePageScanCoordinator::SaveCompletion completion) {
      WebCaptureImageSave::saveWebCaptureImage(
          image, pageURL, AppSettings::shared(), Scheduler::main(), [this, completion](const WebCaptureSaveOutcome& outcome) {
            if (const auto* path = std::get_if<QString>(&outcome)) {
              printLine(stdout, QStringLiteral("saved ") + *path);
              completion(std::nullopt);
            } else {
              completion(std::get<WebCaptureSaveError>(outcome));
              *m_status = 1;
            }
          });
    };
    connect(m_scans, &WebCapturePageScanCoordinator::statusTextChanged, this, [this] {
      if (const auto text = m_scans->statusText()) printLine(stdout, QStringLiteral("status: ") + *text);
    });
    connect(m_scans, &WebCapturePageScanCoordinator::changed, this, [this] { seriesMayHaveEnded(); });
    connect(m_scans, &WebCapturePageScanCoordinator::expandedPreviewChanged, this, [this] { detailMayHaveChanged(); });
  }

  void start() { m_scans->startScansThenSave(m_tab, m_url, m_engine); }

 private:
  void seriesMayHaveEnded() {
    if (m_ended || m_scans->isScanning() || m_scans->isSavingFinal()) return;
    if (!m_scans->validationFinished() && m_scans->statusText()) {
      m_ended = true;  // a failed scan: the status said why
      QApplication::exit(1);
      return;
    }
    if (!m_scans->validationFinished()) return;
    m_ended = true;
    for (const QString& problem : m_scans->renderingProblems()) printLine(stdout, QStringLiteral("note: ") + problem);
    if (*m_status != 0) {
      QApplication::exit(*m_status);
      return;
    }
    // Laid out first, so that the centres are where a click lands.
    QTimer::singleShot(200, this, [this] {
      for (QToolButton* thumbnail : m_panel->findChildren<QToolButton*>()) {
        const QPoint centre = thumbnail->mapToGlobal(thumbnail->rect().center());
        printLine(stdout, QStringLiteral("thumbnail %1 %2 %3")
                              .arg(thumbnail->objectName().mid(QStringLiteral("webCaptureScanThumbnail").size()))
                              .arg(centre.x())
                              .arg(centre.y()));
      }
    });
  }

  void detailMayHaveChanged() {
    if (m_scans->expandedPreview()) {
      m_detailOpened = true;
      QTimer::singleShot(0, this, [this] {
        WebCaptureScanPreviewDetail* detail = m_panel->detail();
        if (!detail) return;
        const QImage& image = detail->preview().image;
        const QSize shown = detail->imageLabel()->pixmap().deviceIndependentSize().toSize();
        printLine(stdout, QStringLiteral("detail %1 image %2x%3 shown %4x%5")
                              .arg(detail->preview().scanNumber)
                              .arg(image.width())
                              .arg(image.height())
                              .arg(shown.width())
                              .arg(shown.height()));
      });
    } else if (m_detailOpened) {
      printLine(stdout, QStringLiteral("detail closed"));
      QApplication::exit(*m_status);
    }
  }

  WebCaptureEngine& m_engine;
  QUuid m_tab;
  QUrl m_url;
  int* m_status;
  WebCapturePageScanCoordinator* m_scans = nullptr;
  WebCaptureScanSidePanel* m_panel = nullptr;
  bool m_ended = false;
  bool m_detailOpened = false;
};

}  // namespace

int main(int argc, char** argv) {
  configureWebRendering();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillora"));
  QApplication::setOrganizationDomain(QStringLiteral("quillora.com"));
  const std::optional<ProbeArguments> arguments = parseProbeArguments(QApplication::arguments());
  if (!arguments) {
    printLine(stderr, QStringLiteral("usage: web-capture-probe <url> [--diagnostics] [--save] [--scans] [--size WxH]"));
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
    // The page area: the tab's layout host filling it, the scan panel over its trailing edge.
    QWidget page;
    page.resize(arguments->size);
    WebCaptureWebViewLayoutHost host(engine.webView(tab), &page);
    host.setGeometry(QRect(QPoint(0, 0), arguments->size));
    page.show();
    std::unique_ptr<ProbeScanRun> scanRun;
    if (arguments->scans) {
      status = 0;
      scanRun = std::make_unique<ProbeScanRun>(engine, page, tab, arguments->url, &status);
      QTimer::singleShot(120000, &app, [] {
        printLine(stderr, QStringLiteral("scans: gave up after 120 s"));
        QApplication::exit(1);
      });
    }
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
      if (scanRun) {
        scanRun->start();
      } else {
        runProbe(&engine, tab, *arguments, &status);
      }
    });
    engine.onNavigationFailed = [](const QUuid&, const QString& message) {
      printLine(stderr, QStringLiteral("navigation failed: ") + message);
    };
    poll.start(50);
    status = QApplication::exec();
    // The scan log writes on its own queue: the session is on disk before the probe ends.
    if (scanRun) WebCaptureScanLog::shared().waitForIdle(10000);
  }
  return status;
}
