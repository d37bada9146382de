#include "platform/testing/test_registry.h"

#include "notifications/notification_helper.h"
#include "notifications/notification_log_manager.h"
#include "app/quit_protection/views/quit_protection_help_view.h"
#include "app/quit_protection/views/quit_protection_overlay.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "platform/desktop/user_notification_center.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "ui/theme/theme_symbol.h"

#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <QtTest>

namespace {

class BannerCenter final : public UserNotificationCenter {
 public:
  QList<UserNotificationContent> delivered;
  void getAuthorizationStatus(StatusCompletion completion) override { completion(AuthorizationStatus::authorized); }
  void add(const QString&, const UserNotificationContent& content, AddCompletion completion) override {
    delivered.append(content);
    completion(QString());
  }
  void setCategories(const QStringList&) override {}
  QStringList categories() const override { return {}; }
};

struct OverlayRig {
  QTemporaryDir dir;
  TestScheduler scheduler;
  NotificationLogManager log{dir.path(), scheduler};
  BannerCenter center;
  NotificationHelper helper{&log, center};
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter notices;
  AppSettings settings{*defaults, notices, scheduler};

  OverlayRig() {
    while (log.isLoading()) {
      scheduler.runPending();
      QThread::msleep(2);
    }
  }
};

}  // namespace

class QuitProtectionOverlayTest : public QObject {
  Q_OBJECT

 private slots:
  void withTheOptionOffNothingIsShownOrLogged() {
    OverlayRig rig;
    rig.settings.setEnableQuitProtectionOverlay(false);
    QVERIFY(!QuitProtectionOverlay::show(QStringLiteral("Recording in progress"), rig.settings, rig.helper));
    rig.scheduler.runPending();
    QVERIFY(rig.center.delivered.isEmpty());
    QVERIFY(rig.log.entries().isEmpty());
  }

  // Each blocked quit: its own overlay that clicks pass through, kept out of captures while up,
  // one banner, and gone after the duration and the fade.
  void eachBlockedQuitShowsAnOverlayAndABannerThatGoByThemselves() {
    OverlayRig rig;
    rig.settings.setEnableQuitProtectionOverlay(true);
    rig.settings.setQuitProtectionOverlayDuration(1.0);
    rig.settings.setRedGreenColorblindModeEnabled(true);
    QPointer<QuitProtectionOverlay> first =
        QuitProtectionOverlay::show(QStringLiteral("Recording in progress"), rig.settings, rig.helper);
    QPointer<QuitProtectionOverlay> second =
        QuitProtectionOverlay::show(QStringLiteral("Recording in progress"), rig.settings, rig.helper);
    rig.scheduler.runPending();
    QVERIFY(first && second && first != second);
    QVERIFY(first->isVisible());
    QCOMPARE(first->size(), QSize(400, 120));
    QVERIFY(first->windowFlags().testFlag(Qt::WindowTransparentForInput));
    QCOMPARE(first->title(), QStringLiteral("Quit Blocked"));
    QCOMPARE(first->dismissText(), QStringLiteral("Auto-dismisses in 1s"));
    QVERIFY(CaptureExclusionRegistry::shared().windows().contains(quint32(first->winId())));

    QCOMPARE(rig.center.delivered.size(), 2);
    QCOMPARE(rig.center.delivered.first().title, QStringLiteral("Quit Blocked"));
    QCOMPARE(rig.center.delivered.first().body, QStringLiteral("Recording in progress"));
    QCOMPARE(rig.log.entries().size(), 2);
    QCOMPARE(rig.log.entries().first().type, LogEntryType::failure);

    const quint32 id = quint32(first->winId());
    QVERIFY(!first->grab().isNull());  // paints without a theme root as well
    QTRY_VERIFY_WITH_TIMEOUT(!first && !second, 4000);
    QVERIFY(!CaptureExclusionRegistry::shared().windows().contains(id));
  }

  void theHelpPageHasItsSixSections() {
    QuitProtectionHelpView view;
    QCOMPARE(QuitProtectionHelpView::sections().size(), 6);
    QCOMPARE(QuitProtectionHelpView::sections().last().heading,
             QStringLiteral("Silent Settings Quit Protection (optional, off by default)"));
    int headings = 0;
    for (QLabel* label : view.findChildren<QLabel*>())
      for (const auto& section : QuitProtectionHelpView::sections())
        if (label->text() == section.heading) ++headings;
    QCOMPARE(headings, 6);
    // Pictographs have no glyph in the fonts a desktop ships: paragraphs lead with our symbols.
    for (const auto& section : QuitProtectionHelpView::sections())
      for (const auto& paragraph : section.paragraphs) {
        for (QChar c : paragraph.text) QVERIFY2(!c.isSurrogate() && c.unicode() < 0x2600, qPrintable(paragraph.text));
        if (!paragraph.symbol.isEmpty()) QVERIFY2(ThemeSymbol::exists(paragraph.symbol), qPrintable(paragraph.symbol));
      }
  }
};

QUILLORA_TEST_MAIN(QuitProtectionOverlayTest)
#include "test_quit_protection_overlay.moc"
