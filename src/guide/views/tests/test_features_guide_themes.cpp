// The features guide's search field read in the themes, from pixels: its text and its
// placeholder against the bar behind them, with the theme given before the guide is shown and
// changed while it is open.
#include "platform/testing/test_registry.h"

#include "fixtures/guide_views_rig.h"
#include "guide_windows/model/guide_window_id.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"
#include "ui/theme/views/themed_root.h"

#include <QImage>
#include <QTest>

Q_DECLARE_METATYPE(QuilloraUITheme)

namespace {

// The strongest contrast a pixel of the field's left part makes with the field's empty right end,
// in the bar as it is drawn: the cores of the glyphs, as a reader sees them.
double fieldTextContrast(QLineEdit* field) {
  QCoreApplication::processEvents();
  QWidget* bar = field->parentWidget();
  const QImage image = bar->grab().toImage().copy(field->geometry());
  if (qEnvironmentVariableIsSet("QUILLORA_TEST_GRAB_DIR"))
    bar->window()->grab().save(qEnvironmentVariable("QUILLORA_TEST_GRAB_DIR") + QStringLiteral("/guide-%1-%2.png")
                                   .arg(QTest::currentDataTag()).arg(field->text().isEmpty() ? "placeholder" : "text"));
  const QColor background = image.pixelColor(image.width() - 3, image.height() / 2);
  return PixelContrast::strongestContrast(image, QRect(0, 0, image.width() / 2, image.height()), background);
}

}  // namespace

class FeaturesGuideThemesTest : public QObject {
  Q_OBJECT

 private slots:
  void searchTextAndPlaceholderRead_data() {
    QTest::addColumn<QuilloraUITheme>("theme");
    QTest::addColumn<bool>("switchedWhileOpen");
    QTest::newRow("high contrast") << QuilloraUITheme::highContrast << false;
    QTest::newRow("high contrast, switched to while open") << QuilloraUITheme::highContrast << true;
    QTest::newRow("modern") << QuilloraUITheme::modern << false;
    QTest::newRow("modern, switched to while open") << QuilloraUITheme::modern << true;
  }
  void searchTextAndPlaceholderRead() {
    QFETCH(QuilloraUITheme, theme);
    QFETCH(bool, switchedWhileOpen);
    FeaturesGuideRig rig;
    rig.view->resize(GuideWindowIDs::defaultSize(GuideWindowID::quilloraFeatures));  // as its window opens
    ThemedRoot* root = ThemedRoot::install(rig.view.get(), *rig.settings);
    const QuilloraUITheme other =
        theme == QuilloraUITheme::highContrast ? QuilloraUITheme::modern : QuilloraUITheme::highContrast;
    root->applyUITheme(switchedWhileOpen ? other : theme);
    rig.show();
    if (switchedWhileOpen) root->applyUITheme(theme);
    QLineEdit* field = rig.view->searchBar()->field();
    QVERIFY(field->text().isEmpty());
    const double placeholder = fieldTextContrast(field);
    QVERIFY2(placeholder >= 4.5, qPrintable(QStringLiteral("placeholder %1:1").arg(placeholder)));
    rig.type(QStringLiteral("check for updates"));
    const double text = fieldTextContrast(field);
    QVERIFY2(text >= 4.5, qPrintable(QStringLiteral("text %1:1").arg(text)));
  }
};

QUILLORA_TEST_MAIN(FeaturesGuideThemesTest)
#include "test_features_guide_themes.moc"
