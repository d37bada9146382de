// The "Quit Blocked" card as the desktop shows it, read from the screen in each of the seven
// themes: its title, reason and countdown read at 4.5:1 (7:1 under high contrast) on the card and
// its symbol at 3:1, and without a compositing manager it is a plain card, no black around it.
#include "platform/testing/test_registry.h"

#include "app/quit_protection/views/quit_protection_overlay.h"
#include "platform/desktop/x11_application_connection.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_root.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QtTest>

class QuitProtectionOverlaySessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void theCardReadsInEveryTheme_data() {
    QTest::addColumn<QString>("theme");
    for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"})
      QTest::newRow(theme) << QString::fromLatin1(theme);
  }
  void theCardReadsInEveryTheme() {
    QFETCH(QString, theme);
    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    settings.setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    settings.setQuitProtectionOverlayDuration(30);
    QPointer<QuitProtectionOverlay> overlay = new QuitProtectionOverlay(QStringLiteral("Recording in progress"), settings);
    ThemedRoot::install(overlay, settings);
    overlay->QWidget::show();
    QVERIFY(QTest::qWaitForWindowExposed(overlay));
    QTest::qWait(kSettleMs);

    const QRect frame(overlay->mapToGlobal(QPoint(0, 0)), overlay->size());
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                              .toImage().convertToFormat(QImage::Format_RGB32);
    if (const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS"); !dir.isEmpty())
      screen.save(dir + QStringLiteral("/%1-quit-blocked.png").arg(theme));
    const QuitProtectionOverlay::Layout layout = overlay->layout();
    const bool highContrast = theme == QLatin1String("highContrast");
    const double textRatio = highContrast ? 7.0 : 4.5;
    QStringList problems;
    const QList<std::pair<QString, QRectF>> texts{{QStringLiteral("title"), layout.title},
                                                  {QStringLiteral("reason"), layout.reason},
                                                  {QStringLiteral("countdown"), layout.countdown}};
    QStringList measured;
    for (const auto& [what, area] : texts) {
      const double ratio = PixelContrast::strongestContrast(screen, area.toAlignedRect());
      measured << QStringLiteral("%1 %2:1").arg(what).arg(ratio, 0, 'f', 2);
      if (ratio < textRatio) problems << measured.last();
    }
    const double symbol = PixelContrast::strongestContrast(screen, layout.symbol.toAlignedRect());
    measured << QStringLiteral("symbol %1:1").arg(symbol, 0, 'f', 2);
    if (symbol < 3.0) problems << measured.last();
    qInfo().noquote() << theme << measured.join(QStringLiteral(", "));
    if (!X11ApplicationConnection::compositingManagerRunning()) {
      if (overlay->isTranslucent()) problems << QStringLiteral("see-through without a compositing manager");
      // Every corner shows the card, not the black of an undrawn see-through window.
      const QColor card = PixelContrast::dominantColour(screen, screen.rect());
      for (const QPoint corner : {QPoint(1, 1), QPoint(screen.width() - 2, 1), QPoint(1, screen.height() - 2),
                                  QPoint(screen.width() - 2, screen.height() - 2)})
        if (ThemePaint::contrastRatio(screen.pixelColor(corner), card) > 1.1)
          problems << QStringLiteral("corner %1,%2 is %3 on a card of %4")
                          .arg(corner.x()).arg(corner.y()).arg(screen.pixelColor(corner).name(), card.name());
    }
    delete overlay;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral(", "))));
  }

 private:
  static constexpr int kSettleMs = 500;  // past the fade-in
};

QUILLORA_TEST_MAIN(QuitProtectionOverlaySessionTest)
#include "test_quit_protection_overlay_session.moc"
