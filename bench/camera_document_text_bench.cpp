// A long text document laid over the camera, as the camera window loads it.
//
//   quillora_bench_camera_document_text FILE
//
// Prints "render ms X": the renderer alone on FILE (the overlay picture of its first page), then
// "load ms X main_thread_longest_gap_ms Y": the camera controller's document side adding FILE the
// way the window's side panel does (rendered off the interface thread), with the longest time the
// interface thread went without running its timer, ticking every 5 ms, while it loaded. Driven by
// bench/camera-document-text, which makes the 27 MB text and a private home for the settings.
#include "camera/controller/camera_core_overlay_document_controller.h"
#include "camera/documents/camera_core_document_thumbnail_renderer.h"
#include "camera/engine/camera_core.h"
#include "platform/media/camera_device_registry.h"
#include "settings/store/app_settings.h"
#include "settings/store/camera_core_settings.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString path = QString::fromLocal8Bit(argv[1]);

  QElapsedTimer timer;
  timer.start();
  const auto outcome = CameraCoreDocumentThumbnailRenderer::render(path);
  const double renderMs = timer.nsecsElapsed() / 1e6;
  if (!outcome.result) {
    std::fprintf(stderr, "render failed: %s\n", qPrintable(outcome.errorDescription));
    return 1;
  }
  std::printf("render ms %.1f (%dx%d)\n", renderMs, outcome.result->image.width(), outcome.result->image.height());

  AppSettings& settings = AppSettings::shared();
  CameraCoreSettings::setOverlayDocumentSlots(settings, CameraCoreOverlayDocuments::defaultSlots());
  settings.setCameraCoreOverlayEnabled(true);
  CameraDeviceRegistry cameras{{QStringLiteral("/nonexistent"), QString(), false}};
  CameraCore core(cameras);
  CameraCoreOverlayDocumentController documents(core, settings);

  qint64 last = 0;
  qint64 longestGap = 0;
  QTimer tick;
  tick.setInterval(5);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = timer.nsecsElapsed();
    longestGap = std::max(longestGap, now - last);
    last = now;
  });
  bool loaded = false;
  double loadMs = 0;
  QTimer::singleShot(0, [&] {
    timer.restart();
    last = 0;
    tick.start();
    documents.addOverlayDocuments({path}, [&] {
      loadMs = timer.nsecsElapsed() / 1e6;
      loaded = documents.hasOverlayDocument(0);
      app.quit();
    });
  });
  QTimer::singleShot(60000, &app, &QCoreApplication::quit);
  app.exec();
  if (!loaded) {
    std::fprintf(stderr, "the document did not load: %s\n", qPrintable(documents.overlayErrorText().value_or(QString())));
    return 1;
  }
  std::printf("load ms %.1f main_thread_longest_gap_ms %.1f\n", loadMs, longestGap / 1e6);
  return 0;
}
