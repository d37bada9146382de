// A guide panel's header read in the themes, from pixels: the Interface Theme panel's subtitle
// against the panel behind it (4.5:1, 7:1 under High Contrast), with the theme given after the panel was built (as a window gets
// its theme when it is first shown) and changed while it is open.
#include "platform/testing/test_registry.h"

#include "fixtures/guide_panel_rig.h"
#include "guide/panels/views/guide_panel_content_views.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"
#include "ui/theme/views/themed_root.h"
#include "web/browser/views/launch_picker_header.h"

#include <QImage>
#include <QLabel>
#include <QTest>

Q_DECLARE_METATYPE(QuilloraUITheme)

namespace {

// The strongest contrast a pixel of the label makes with the pixel just left of its text.
double labelContrast(QLabel* label) {
  QCoreApplication::processEvents();
  QWidget* window = label->window();
  const QRect area(label->mapTo(window, QPoint(0, 0)), label->size());
  const QImage image = window->grab().toImage();
  if (qEnvironmentVariableIsSet("QUILLORA_TEST_GRAB_DIR"))
    image.save(qEnvironmentVariable("QUILLORA_TEST_GRAB_DIR") + QStringLiteral("/interface-theme-guide-%1.png")
                                                                     .arg(QTest::currentDataTag()));
  const QColor background = image.pixelColor(area.left() > 2 ? area.left() - 2 : area.right() + 2, area.center().y());
  return PixelContrast::strongestContrast(image, area, background);
}

}  // namespace

class GuidePanelThemesTest : public QObject {
  Q_OBJECT

 private slots:
  void theInterfaceThemeSubtitleReads_data() {
    QTest::addColumn<QuilloraUITheme>("theme");
    QTest::addColumn<bool>("switchedWhileOpen");
    QTest::newRow("high contrast") << QuilloraUITheme::highContrast << false;
    QTest::newRow("high contrast, switched to while open") << QuilloraUITheme::highContrast << true;
    QTest::newRow("modern") << QuilloraUITheme::modern << false;
    QTest::newRow("modern, switched to while open") << QuilloraUITheme::modern << true;
  }
  void theInterfaceThemeSubtitleReads() {
    QFETCH(QuilloraUITheme, theme);
    QFETCH(bool, switchedWhileOpen);
    GuidePanelRig rig;
    InterfaceThemeGuideView view(rig.settings, rig.pinState, rig.session, {[] {}, [] {}});
    ThemedRoot* root = ThemedRoot::install(&view, rig.settings);
    const QuilloraUITheme other =
        theme == QuilloraUITheme::highContrast ? QuilloraUITheme::modern : QuilloraUITheme::highContrast;
    root->applyUITheme(switchedWhileOpen ? other : theme);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    if (switchedWhileOpen) root->applyUITheme(theme);
    auto* subtitle = view.header()->findChild<QLabel*>(QStringLiteral("launchPickerHeaderSubtitle"));
    QVERIFY(subtitle && subtitle->isVisible());
    QCOMPARE(subtitle->text(), QStringLiteral("What each theme choice means"));
    const double contrast = labelContrast(subtitle);
    const double needed = theme == QuilloraUITheme::highContrast ? 7.0 : 4.5;
    QVERIFY2(contrast >= needed, qPrintable(QStringLiteral("subtitle %1:1, needs %2:1").arg(contrast).arg(needed)));
  }
};

QUILLORA_TEST_MAIN(GuidePanelThemesTest)
#include "test_guide_panel_themes.moc"
