// The status menu's build and in-place rebuild against a plain QMenu of as many actions.
//
//   quillora_bench_status_menu [RUNS]   prints "ours <median µs> plain <median µs> ratio <ours/plain>"
//
// Driven by bench/status-menu. Both sides run in the same process, one after the other, so the
// ratio is what matters, not the absolute times.
#include "app/menu_bar/menu_symbol_theme.h"
#include "app/menu_bar/views/status_menu_builder.h"
#include "hotkeys/hotkey_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Log::setStderrEnabled(false);
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
  useQuilloraSymbolTheme();

  auto defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  AppSettings settings(*defaults, center, Scheduler::main());
  settings.setDisplayMode(QStringLiteral("multi"));
  RecordingManager recording(center);
  recording.setSettings(&settings);
  const HotkeyTable hotkeys = HotkeyManager::defaultHotkeys();

  StatusMenuContext context;
  context.settings = &settings;
  context.recording = &recording;
  context.hotkey = [&hotkeys](const QString& action) -> std::optional<HotkeyConfig> {
    if (!hotkeys.contains(action)) return std::nullopt;
    return hotkeys.value(action);
  };
  context.multiWindowCompanionShortcut = [] { return std::optional<QString>(); };
  context.isScreenshotBlockedByRecording = [] { return false; };
  const StatusMenuBuilder builder(context);

  QStringList titles;
  {
    std::unique_ptr<QMenu> sample(builder.buildStatusMenu());
    for (QAction* item : sample->actions()) titles << item->text();
  }

  std::vector<double> ours;
  std::vector<double> plain;
  QElapsedTimer timer;
  for (int i = 0; i < runs; ++i) {
    timer.start();
    {
      std::unique_ptr<QMenu> menu(builder.buildStatusMenu());
      builder.rebuildStatusMenu(menu.get());
    }
    ours.push_back(timer.nsecsElapsed() / 1000.0);

    timer.start();
    {
      QMenu menu;
      for (const QString& title : titles) {
        if (title.isEmpty()) menu.addSeparator();
        else menu.addAction(title);
      }
    }
    plain.push_back(timer.nsecsElapsed() / 1000.0);
  }
  const double a = median(ours);
  const double b = median(plain);
  std::printf("ours %.1f plain %.1f ratio %.2f\n", a, b, a / b);
  return 0;
}
