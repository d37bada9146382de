// Opens the settings window view to its first paint, and switches its tab-bar style, many times
// offscreen; does the same with a QTabWidget of seven plain pages (opening, and rebuilding it),
// and prints the milliseconds of each and the two ratios.
//
//   quillora_bench_settings_window [rounds]
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"
#include "settings/store/unpublished_settings.h"
#include "settings_window/window/settings_window_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTabWidget>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

const QSize kWindowSize(899, 751);

double msPerRound(int rounds, const std::function<void()>& round) {
  round();  // warm-up: fonts, symbols, cached shadows
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < rounds; ++i) round();
  return double(timer.nsecsElapsed()) / 1e6 / rounds;
}

void firstPaint(QWidget& widget) {
  widget.resize(kWindowSize);
  QImage target(kWindowSize, QImage::Format_ARGB32_Premultiplied);
  widget.render(&target);
}

std::unique_ptr<QTabWidget> plainTabWidget() {
  auto tabs = std::make_unique<QTabWidget>();
  for (const char* title : {"Screenshots", "Recording", "Save Location", "Keyboard Shortcuts", "Appearance",
                            "App Behavior", "Support"})
    tabs->addTab(new QWidget, QString::fromLatin1(title));
  return tabs;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = app.arguments().value(1, QStringLiteral("100")).toInt();

  auto defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  AppSettings settings(*defaults, center, Scheduler::main());

  const double openView = msPerRound(rounds, [&] {
    SettingsWindowView view(SettingsTab::screenshots, settings, center);
    firstPaint(view);
  });
  const double openPlain = msPerRound(rounds, [&] {
    auto tabs = plainTabWidget();
    firstPaint(*tabs);
  });

  SettingsWindowView view(SettingsTab::hotkeys, settings, center);
  firstPaint(view);
  bool underline = false;
  const double switchView = msPerRound(rounds, [&] {
    underline = !underline;
    settings.setSettingsWindowTabBarStyle(underline ? QuilloraSettingsWindowTabBarStyle::underline
                                                    : QuilloraSettingsWindowTabBarStyle::standard);
    QCoreApplication::processEvents();
    firstPaint(view);
  });
  std::unique_ptr<QTabWidget> plain = plainTabWidget();
  firstPaint(*plain);
  const double switchPlain = msPerRound(rounds, [&] {
    plain = plainTabWidget();
    plain->setCurrentIndex(3);
    firstPaint(*plain);
  });

  std::printf("settings window: open to first paint %.3f ms, tab-bar style switch %.3f ms\n", openView, switchView);
  std::printf("QTabWidget, 7 plain pages: open to first paint %.3f ms, rebuild %.3f ms\n", openPlain, switchPlain);
  std::printf("ratio open %.2f, ratio switch %.2f\n", openView / openPlain, switchView / switchPlain);
  return 0;
}
