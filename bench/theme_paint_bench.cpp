// Paints 500 themed toggles and buttons 200 times offscreen, and as many Fusion QCheckBox and
// QPushButton widgets, and prints the milliseconds per frame of each and their ratio.
//
//   quillora_bench_theme_paint [theme] [frames]
//
// With QUILLORA_BENCH_GRABS naming a folder, the last frame of each side is saved there as
// <theme>-themed.png and <theme>-fusion.png (to compare the pictures across changes).
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"
#include "ui/theme/views/themed_toggle.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QPushButton>
#include <QStyleFactory>
#include <cstdio>

namespace {

constexpr int kControls = 500;
constexpr int kColumns = 10;

double msPerFrame(QWidget& window, int frames, const QString& grab) {
  QImage target(window.size(), QImage::Format_ARGB32_Premultiplied);
  window.render(&target);  // warm-up: layout, fonts, cached shadows
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < frames; ++i) window.render(&target);
  const double ms = double(timer.nsecsElapsed()) / 1e6 / frames;
  if (!grab.isEmpty()) target.save(grab);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  const QString theme = args.value(0, QStringLiteral("modern"));
  const int frames = args.value(1, QStringLiteral("200")).toInt();

  auto defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  AppSettings settings(*defaults, center, Scheduler::main());
  settings.setUiTheme(theme);

  QWidget themed;
  auto* themedGrid = new QGridLayout(&themed);
  ThemedRoot::install(&themed, settings);
  QWidget fusion;
  fusion.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  auto* fusionGrid = new QGridLayout(&fusion);
  for (int i = 0; i < kControls; ++i) {
    const int row = i / kColumns, column = i % kColumns;
    if (i % 2 == 0) {
      auto* toggle = new ThemedToggle(QStringLiteral("Option %1").arg(i));
      toggle->setChecked(i % 4 == 0);
      themedGrid->addWidget(toggle, row, column);
      auto* box = new QCheckBox(QStringLiteral("Option %1").arg(i));
      box->setStyle(fusion.style());
      box->setChecked(i % 4 == 0);
      fusionGrid->addWidget(box, row, column);
    } else {
      auto* button = new GlassyButton(QStringLiteral("Button %1").arg(i));
      button->setProminent(i % 3 == 0);
      themedGrid->addWidget(button, row, column);
      auto* push = new QPushButton(QStringLiteral("Button %1").arg(i));
      push->setStyle(fusion.style());
      fusionGrid->addWidget(push, row, column);
    }
  }
  themed.resize(themed.sizeHint());
  fusion.resize(fusion.sizeHint());
  themed.setAttribute(Qt::WA_DontShowOnScreen);
  fusion.setAttribute(Qt::WA_DontShowOnScreen);
  themed.show();
  fusion.show();
  QCoreApplication::processEvents();

  const QString grabs = qEnvironmentVariable("QUILLORA_BENCH_GRABS");
  if (!grabs.isEmpty()) QDir().mkpath(grabs);
  auto grabPath = [&](const char* side) {
    return grabs.isEmpty() ? QString() : QStringLiteral("%1/%2-%3.png").arg(grabs, theme, QLatin1String(side));
  };
  const double ours = msPerFrame(themed, frames, grabPath("themed"));
  const double theirs = msPerFrame(fusion, frames, grabPath("fusion"));
  std::printf("theme %s, %d controls, %d frames\n", qPrintable(theme), kControls, frames);
  std::printf("themed  %8.2f ms/frame\nfusion  %8.2f ms/frame\nratio   %8.2f (themed / Fusion)\n", ours, theirs,
              ours / theirs);
  return 0;
}
