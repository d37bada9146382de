// The tray's menu as the X server shows it, opened in each of the seven interface themes: every
// item's text reads at 4.5:1 (7:1 under High Contrast) on the menu, the item under the keyboard
// included, its symbol stands out from the highlight at 3:1, and no corner shows the black of a
// see-through window nothing composites.
#include "platform/testing/test_registry.h"

#include "app/menu_bar/menu_bar_manager.h"
#include "app/startup_wiring.h"
#include "app/tests/settings_window_fit_probe.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QtTest>
#include <memory>

class TrayMenuContrastSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    m_hooks = makeStartupHooks();
    m_hooks.installServices();
    installInterfaceTheme();
    m_hooks.prepareRecordingOutputAccess();
    m_hooks.initializeMenuBar();
  }
  void cleanupTestCase() {
    FitProbe::settle(100);
    m_home.reset();
  }

  void theMenuReads_data() { FitProbe::addThemeRows(); }
  void theMenuReads() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    const double ratio = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    // Without a tray to show it in, the application makes its menu anew now and then (it takes
    // the tray for lost): a menu replaced while it was measured is opened again.
    QPointer<QMenu> menu;
    QPointer<QAction> first;
    QImage shown;
    for (int attempt = 0; attempt < 5 && shown.isNull(); ++attempt) {
      QTRY_VERIFY_WITH_TIMEOUT(MenuBarManager::shared().statusMenu(), 10000);
      menu = MenuBarManager::shared().statusMenu();
      menu->popup(QPoint(200, 40));
      if (!QTest::qWaitForWindowExposed(menu)) continue;
      FitProbe::settle(300);
      if (!menu || !menu->isVisible()) continue;
      // The first item with a symbol the keyboard reaches, as Down would make it.
      first = nullptr;
      for (QAction* action : menu->actions())
        if (!first && action->isVisible() && action->isEnabled() && !action->isSeparator() && !action->icon().isNull())
          first = action;
      QVERIFY(first);
      menu->setActiveAction(first);
      FitProbe::settle(100);
      if (!menu || !menu->isVisible()) continue;
      const QRect frame = menu->geometry();
      QScreen* screen = menu->screen();
      shown = screen->grabWindow(0, frame.x() - screen->geometry().x(), frame.y() - screen->geometry().y(), frame.width(),
                                 frame.height())
                  .toImage()
                  .convertToFormat(QImage::Format_RGB32);
    }
    QVERIFY2(!shown.isNull() && menu, "the menu never stayed open long enough to be seen");
    if (const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS"); !dir.isEmpty())
      shown.save(QStringLiteral("%1/%2-tray-menu.png").arg(dir, theme));
    QStringList problems;
    double weakest = 99;
    for (QAction* action : menu->actions()) {
      if (!action->isVisible() || action->isSeparator() || action->text().isEmpty() || !action->isEnabled()) continue;
      const QRect item = menu->actionGeometry(action).adjusted(2, 1, -2, -1) & shown.rect();
      if (item.width() < 4 || item.height() < 4) continue;
      const QColor fill = PixelContrast::dominantColour(shown, item);
      const double text = PixelContrast::strongestContrast(shown, item, fill);
      weakest = std::min(weakest, text);
      if (text + 0.05 < ratio)
        problems << QStringLiteral("\"%1\"%2 at %3:1 on %4")
                        .arg(FitProbe::plain(action->text()), action == first ? QStringLiteral(" (under the keyboard)") : QString())
                        .arg(text, 0, 'f', 2)
                        .arg(fill.name());
    }
    // The highlighted item's symbol: the first run of columns from its leading edge that differ
    // from the highlight, up to the first gap of a few plain columns.
    if (menu->activeAction() == first) {
      const QRect item = menu->actionGeometry(first).adjusted(2, 1, -2, -1) & shown.rect();
      const QColor fill = PixelContrast::dominantColour(shown, item);
      const auto plainColumn = [&](int x) {
        return PixelContrast::strongestContrast(shown, QRect(x, item.top(), 1, item.height()), fill) < 1.1;
      };
      int start = item.left();
      while (start < item.right() && plainColumn(start)) ++start;
      int end = start;
      for (int gap = 0; end < item.right() && gap < 3; ++end) gap = plainColumn(end) ? gap + 1 : 0;
      const QRect symbol(start, item.top(), std::max(1, end - start), item.height());
      const double icon = start < item.right() ? PixelContrast::strongestContrast(shown, symbol, fill) : 1.0;
      qInfo().noquote() << theme << QStringLiteral("the highlighted symbol at %1:1 on %2").arg(icon, 0, 'f', 2).arg(fill.name());
      if (icon < 3.0)
        problems << QStringLiteral("\"%1\"'s symbol (under the keyboard) at %2:1 on %3")
                        .arg(FitProbe::plain(first->text()))
                        .arg(icon, 0, 'f', 2)
                        .arg(fill.name());
    } else {
      problems << QStringLiteral("no item is under the keyboard");
    }
    const QColor ground = PixelContrast::dominantColour(shown, shown.rect());
    for (const QPoint corner : {QPoint(0, 0), QPoint(shown.width() - 1, 0), QPoint(0, shown.height() - 1),
                                QPoint(shown.width() - 1, shown.height() - 1)})
      if (shown.pixelColor(corner) == QColor(Qt::black) && ground.lightness() > 60)
        problems << QStringLiteral("corner %1,%2 is black on a menu of %3").arg(corner.x()).arg(corner.y()).arg(ground.name());
    menu->hide();
    FitProbe::settle(100);
    qInfo().noquote() << theme << QStringLiteral("weakest item %1:1").arg(weakest, 0, 'f', 2);
    for (const QString& problem : problems) qInfo().noquote() << theme << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

 private:
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  StartupHooks m_hooks;
};

QUILLORA_TEST_MAIN(TrayMenuContrastSessionTest)
#include "test_tray_menu_contrast_session.moc"
