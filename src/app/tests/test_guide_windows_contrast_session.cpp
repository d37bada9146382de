// Every guide window the application opens, as a user meets it in each of the seven interface
// themes: every text (labels, buttons, placeholders, and the texts the guide cards paint
// themselves) reads at 4.5:1, 7:1 under High Contrast, on the surface it is drawn on, from the
// top of each page to its end, and keeps clear of the window's sides.
#include "platform/testing/test_registry.h"

#include "app/startup_wiring.h"
#include "app/tests/settings_window_fit_probe.h"
#include "guide/views/quillora_features_guide_view.h"
#include "guide_windows/model/guide_window_id.h"
#include "guide_windows/views/guide_window_controller.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "ui/controls/views/informational_card_items.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"
#include "ui/theme/theme_paint.h"

#include <QGradient>
#include <QLabel>
#include <QStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <memory>

namespace {

// The weakest contrast any colour of the paint (each stop of a gradient) makes on `ground`.
double weakestOn(const QBrush& brush, const QColor& ground) {
  QList<QColor> colours;
  if (const QGradient* gradient = brush.gradient())
    for (const QGradientStop& stop : gradient->stops()) colours << stop.second;
  else
    colours << brush.color();
  double weakest = 21;
  for (const QColor& colour : colours)
    weakest = std::min(weakest, ThemePaint::contrastRatio(ThemePaint::composited(colour, ground), ground));
  return weakest;
}

// The texts the guide cards paint themselves, each on the surface under it as grabbed, with the
// page scrolled until each has been in sight whole.
QStringList paintedTextProblems(QWidget* window, double ratio) {
  QStringList problems;
  QSet<QWidget*> measured;
  const auto measure = [&] {
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double dpr = image.devicePixelRatio();
    const auto check = [&](QWidget* item, const InformationalTextRun& run) {
      if (run.text.trimmed().isEmpty()) return;
      const QRect full(item->mapTo(window, QPoint(0, 0)), item->size());
      if (FitProbe::visibleRect(item, window) != full) return;
      measured.insert(item);
      const QRect pixels = QRectF(full.x() * dpr, full.y() * dpr, full.width() * dpr, full.height() * dpr).toAlignedRect();
      const QColor ground = PixelContrast::dominantColour(image, pixels);
      if (const double weakest = weakestOn(run.brush, ground); weakest < ratio)
        problems << QStringLiteral("painted \"%1\" at %2:1 on %3").arg(run.text.left(60), QString::number(weakest, 'f', 2), ground.name());
    };
    for (InformationalSectionList* list : window->findChildren<InformationalSectionList*>()) {
      if (!list->isVisibleTo(window) || measured.contains(list)) continue;
      check(list, list->titleRun());
      InformationalTextRun row = list->titleRun();
      row.text = QStringLiteral("(its rows)");
      row.brush = list->textColor();
      check(list, row);
    }
    for (InformationalFigureItem* figure : window->findChildren<InformationalFigureItem*>()) {
      if (!figure->isVisibleTo(window) || measured.contains(figure)) continue;
      for (const InformationalTextRun& run : figure->valueRuns()) check(figure, run);
    }
  };
  measure();
  for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>()) {
    QScrollBar* bar = area->verticalScrollBar();
    if (!area->isVisibleTo(window) || bar->maximum() <= 0) continue;
    for (int value = 0;; value += std::max(40, bar->pageStep() * 3 / 4)) {
      bar->setValue(std::min(value, bar->maximum()));
      FitProbe::settle(30);
      measure();
      if (value >= bar->maximum()) break;
    }
    bar->setValue(0);
  }
  problems.removeDuplicates();
  return problems;
}

}  // namespace

class GuideWindowsContrastSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    m_hooks = makeStartupHooks();
    m_hooks.installServices();
    installInterfaceTheme();
  }
  void cleanup() {
    const auto open = GuideWindowController::openControllers();
    for (GuideWindowController* controller : open) controller->close();
    FitProbe::settle(50);
  }
  void cleanupTestCase() { m_home.reset(); }

  void everyGuideReadsInEveryTheme_data() { FitProbe::addThemeRows(); }
  void everyGuideReadsInEveryTheme() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    const double ratio = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS");
    QStringList problems;
    int opened = 0;
    for (GuideWindowID id : GuideWindowIDs::allCases()) {
      GuideWindowController* controller = GuideWindowController::show(id);
      if (!controller || !controller->window()) continue;
      QWidget* window = controller->window();
      if (!QTest::qWaitForWindowExposed(window)) {
        problems << GuideWindowIDs::rawValue(id) + QStringLiteral(": never shown");
        continue;
      }
      ++opened;
      // The features guide lays its catalogue out in slices: measured once it is all there.
      if (auto* features = window->findChild<QuilloraFeaturesGuideView*>())
        QTRY_VERIFY_WITH_TIMEOUT(features->cataloguePage()->isUpToDate(), 30000);
      FitProbe::settle(150);
      const QString grab = dir.isEmpty() ? QString() : QStringLiteral("%1/%2-%3").arg(dir, theme, GuideWindowIDs::rawValue(id));
      QStringList own;
      for (const QString& problem : FitProbe::inspect(window, ratio, grab, ratio))
        if (problem.contains(QLatin1String("contrast"))) own << problem;
      own << paintedTextProblems(window, ratio);
      // Text keeps clear of the window's sides (a sheet without margins of its own ran its lines
      // into the frame): where a left-aligned label's text begins.
      for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().trimmed().isEmpty()) continue;
        if (!(QStyle::visualAlignment(label->layoutDirection(), label->alignment()) & Qt::AlignLeft)) continue;
        if (FitProbe::visibleRect(label, window).isEmpty()) continue;
        const int textLeft = label->mapTo(window, label->contentsRect().topLeft()).x() + label->margin() + std::max(0, label->indent());
        if (textLeft < 8)
          own << QStringLiteral("\"%1\" begins %2 px from the window's side").arg(label->text().left(40)).arg(textLeft);
      }
      for (const QString& problem : std::as_const(own)) problems << GuideWindowIDs::rawValue(id) + QStringLiteral(": ") + problem;
      controller->close();
      FitProbe::settle(30);
    }
    QVERIFY(opened >= 40);
    for (const QString& problem : std::as_const(problems)) qInfo().noquote() << theme << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(QString::number(problems.size()) + QStringLiteral(" problems:\n") +
                                            problems.join(QLatin1Char('\n'))));
  }

 private:
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  StartupHooks m_hooks;
};

QUILLORA_TEST_MAIN(GuideWindowsContrastSessionTest)
#include "test_guide_windows_contrast_session.moc"
