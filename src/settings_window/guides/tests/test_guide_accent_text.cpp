// The guides' coloured texts (section titles, figures) read on the surface they are drawn on, in
// each of the seven themes: 4.5:1, 7:1 under High Contrast. The text's paint is the item's own;
// what it sits on is read from the grabbed pixels around it.
#include "platform/testing/test_registry.h"

#include "settings_window/guides/views/display_quality_popup_view.h"
#include "settings_window/guides/views/engine_comparison_popup_view.h"
#include "settings_window/guides/views/format_info_popup_view.h"
#include "ui/controls/views/informational_card_items.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"
#include "ui/theme/tests/fixtures/theme_test_rig.h"
#include "ui/theme/theme_paint.h"

#include <QGradient>
#include <QScrollArea>
#include <QtTest>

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

QWidget* guideView(const QString& name, AppSettings& settings) {
  if (name == QLatin1String("formats")) return new FormatInfoPopupView(true, [] {});
  if (name == QLatin1String("engines")) return new EngineComparisonPopupView;
  return new DisplayQualityPopupView(name == QLatin1String("multi") ? DisplayQualityGuideMode::multi
                                                                     : DisplayQualityGuideMode::single,
                                     settings);
}

}  // namespace

class GuideAccentTextTest : public QObject {
  Q_OBJECT
 private slots:
  void colouredTextsRead_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("guide");
    for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"})
      for (const char* guide : {"formats", "engines", "single", "multi"})
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(theme), QLatin1String(guide))))
            << QString::fromLatin1(theme) << QString::fromLatin1(guide);
  }
  void colouredTextsRead() {
    QFETCH(QString, theme);
    QFETCH(QString, guide);
    const double ratio = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    ThemeTestRig rig(theme);
    QWidget* view = rig.add(guideView(guide, *rig.settings));
    rig.show(QSize(1100, 900));
    rig.window->resize(1100, std::max(900, rig.window->sizeHint().height()));
    QTest::qWait(50);
    const QImage image = rig.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS"); !dir.isEmpty())
      image.save(QStringLiteral("%1/guide-%2-%3.png").arg(dir, theme, guide));
    QStringList problems;
    const auto check = [&](QWidget* item, const InformationalTextRun& run) {
      if (!item->isVisibleTo(rig.window.get()) || run.text.trimmed().isEmpty()) return;
      const QRect area(item->mapTo(rig.window.get(), QPoint(0, 0)), item->size());
      if (!image.rect().contains(area)) return;
      const QColor ground = PixelContrast::dominantColour(image, area);
      if (const double weakest = weakestOn(run.brush, ground); weakest < ratio)
        problems << QStringLiteral("\"%1\" at %2:1 on %3").arg(run.text, QString::number(weakest, 'f', 2), ground.name());
    };
    for (InformationalSectionList* list : view->findChildren<InformationalSectionList*>()) check(list, list->titleRun());
    for (InformationalFigureItem* figure : view->findChildren<InformationalFigureItem*>())
      for (const InformationalTextRun& run : figure->valueRuns()) check(figure, run);
    problems.removeDuplicates();
    for (const QString& problem : problems) qInfo().noquote() << theme << guide << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }
};

QUILLORA_TEST_MAIN(GuideAccentTextTest)
#include "test_guide_accent_text.moc"
