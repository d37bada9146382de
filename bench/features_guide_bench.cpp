// The features guide open on the catalogue: six recording-engine switches, each timed from the
// setting's write until the page is up to date (the longest pause of the interface thread), beside
// a rebuild of the whole page; then a 100,000-character paste into the search field, timed for the
// paste itself and for the search that follows it. Offscreen; prints the milliseconds.
//
//   quillora_bench_features_guide
#include "guide/catalog/quillora_feature_catalog.h"
#include "guide/views/feature_guide_search_views.h"
#include "guide/views/quillora_features_guide_view.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <cstdio>
#include <memory>

namespace {

double msOf(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return double(timer.nsecsElapsed()) / 1e6;
}

// Everything the event loop has to do now, posted events and deferred deletions included.
void settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  AppSettings settings(*defaults, center, Scheduler::main());
  QuilloraFeaturesGuideView::Services services;
  services.settings = &settings;
  QuilloraFeaturesGuideView view(services);
  view.resize(900, 700);
  view.show();
  settle();

  const double fullRebuild = msOf([&] {
    view.cataloguePage()->rebuildNow();
    settle();
  });
  double longestSwitch = 0;
  const char* engines[] = {"appcore", "cameracore", "sc", "appcore", "sc", "cameracore"};
  for (const char* engine : engines) {
    double write = 0, update = 0, layout = 0, paint = 0;
    const double ms = msOf([&] {
      write = msOf([&] { settings.setRecordingEngine(QString::fromLatin1(engine)); });
      update = msOf([&] { view.cataloguePage()->updateNow(); });
      layout = msOf([&] { QCoreApplication::sendPostedEvents(); });
      paint = msOf([&] {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      });
    });
    std::printf("engine switch to %-10s %7.1f ms: the write %.1f, the page %.1f (%d headers and rows built again), "
                "layout %.1f, paint %.1f\n",
                engine, ms, write, update, view.cataloguePage()->widgetsReplacedLastUpdate(), layout, paint);
    longestSwitch = std::max(longestSwitch, ms);
  }
  const double catalogue = msOf([&] { (void)QuilloraFeatureCatalog::sections(settings); });
  view.hide();
  const double withoutGuide = msOf([&] {
    settings.setRecordingEngine(QStringLiteral("appcore"));
    settle();
  });
  view.show();
  settle();
  std::printf("(the catalogue itself: %.1f ms; a switch with the guide hidden: %.1f ms)\n", catalogue, withoutGuide);
  std::printf("longest of 6 engine switches: %.1f ms (the whole page rebuilt: %.1f ms)\n", longestSwitch, fullRebuild);

  QLineEdit* field = view.searchBar()->field();
  field->setFocus();
  const double paste = msOf([&] {
    field->insert(QString(100000, QLatin1Char('q')));
    settle();
  });
  QElapsedTimer wait;
  wait.start();
  while (wait.elapsed() < QuilloraFeaturesGuideView::kDebounceMs + 20) settle();
  const double search = msOf([&] {
    while (!view.searchResponse()) settle();
  });
  std::printf("100,000-character paste: %.1f ms, then its search: %.1f ms (query kept: %lld characters)\n", paste,
              search, qlonglong(field->text().size()));
  return 0;
}
