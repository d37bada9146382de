// Check boxes in every theme: the box's edge stands out from the window at 3:1 at least, and a
// ticked box's mark from the box's field; so does a plain button's edge.
#include "platform/testing/test_registry.h"

#include "fixtures/theme_test_rig.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_indicator_style.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QtTest>

namespace {

// The strongest contrast any pixel of `area` in `image` makes with `against`.
double strongestContrast(const QImage& image, const QRect& area, const QColor& against) {
  double best = 1;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      best = std::max(best, ThemePaint::contrastRatio(image.pixelColor(x, y), against));
  return best;
}

}  // namespace

class ThemedIndicatorStyleTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { ThemedIndicatorStyle::install(); }

  void theBoxAndItsMarkReadInEveryTheme_data() {
    QTest::addColumn<QString>("theme");
    for (const char* theme : {"modern", "classic", "folio", "terrace", "performance", "essential", "highContrast"})
      QTest::newRow(theme) << QString::fromLatin1(theme);
  }
  void theBoxAndItsMarkReadInEveryTheme() {
    QFETCH(QString, theme);
    ThemeTestRig rig(theme);
    auto* open = rig.add(new QCheckBox(QStringLiteral("Not yet")));
    auto* ticked = rig.add(new QCheckBox(QStringLiteral("Understood")));
    ticked->setChecked(true);
    rig.show();
    const QColor window = rig.window->palette().color(QPalette::Window);
    const QColor field = open->palette().color(QPalette::Base);
    for (QCheckBox* box : {open, ticked}) {
      QStyleOptionButton option;
      option.initFrom(box);
      const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
      const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
      const QRect scaled(indicator.topLeft() * image.devicePixelRatio(), indicator.size() * image.devicePixelRatio());
      const double edge = strongestContrast(image, scaled, window);
      QVERIFY2(edge >= 3, qPrintable(QStringLiteral("%1: the box's edge at %2:1 on the window %3")
                                         .arg(box->text()).arg(edge, 0, 'f', 2).arg(window.name())));
      if (box == ticked) {
        const QRect inside = scaled.adjusted(scaled.width() / 4, scaled.height() / 4, -scaled.width() / 4, -scaled.height() / 4);
        const double mark = strongestContrast(image, inside, field);
        QVERIFY2(mark >= 3, qPrintable(QStringLiteral("the tick at %1:1 on the box %2").arg(mark, 0, 'f', 2).arg(field.name())));
      }
    }
  }

  // A plain push button, drawn by the platform's style: its edge stands out from the window at 3:1.
  void aPlainButtonsEdgeShows_data() { theBoxAndItsMarkReadInEveryTheme_data(); }
  void aPlainButtonsEdgeShows() {
    QFETCH(QString, theme);
    ThemeTestRig rig(theme);
    auto* button = rig.add(new QPushButton(QStringLiteral("Clear All Shortcuts")));
    rig.show();
    const QColor window = rig.window->palette().color(QPalette::Window);
    const QImage image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int dpr = int(image.devicePixelRatio());
    // The left side, away from the rounded corners.
    const QRect side(0, image.height() / 4, 2 * dpr, image.height() / 2);
    const double edge = strongestContrast(image, side, window);
    QVERIFY2(edge >= 3, qPrintable(QStringLiteral("the edge at %1:1 on the window %2").arg(edge, 0, 'f', 2).arg(window.name())));
  }
};

QUILLORA_TEST_MAIN(ThemedIndicatorStyleTest)
#include "test_themed_indicator_style.moc"
