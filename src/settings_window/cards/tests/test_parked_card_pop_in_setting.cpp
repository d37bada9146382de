#include "platform/testing/test_registry.h"
#include "settings_window/cards/parked_card_pop_in_setting.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"

#include <QTest>

// Turning "Ask before popping a card back in" off asks first; turning it on never does.
class ParkedCardPopInSettingTest : public QObject {
  Q_OBJECT

 private slots:
  void turningOffAsksFirst() {
    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    QVERIFY(settings.askBeforePoppingParkedCardIn());

    RecordingAlertPresenter alerts(1);  // "Cancel" (also what Escape and closing answer)
    setAskBeforePoppingParkedCardIn(settings, false);
    QCOMPARE(alerts.alerts.size(), 1);
    const AlertRequest& ask = alerts.alerts.first();
    QCOMPARE(ask.title, QStringLiteral("Turn off ask before popping a card back in?"));
    QCOMPARE(ask.message, QStringLiteral("Parked cards will pop back in without asking."));
    QCOMPARE(ask.buttons, (QStringList{QStringLiteral("Turn Off"), QStringLiteral("Cancel")}));
    QCOMPARE(ask.resolvedCancelButton(), 1);
    QCOMPARE(ask.resolvedDefaultButton(), 1);  // the destructive button is never the default
    QCOMPARE(ask.destructiveButton, 0);
    QVERIFY(settings.askBeforePoppingParkedCardIn());
    QVERIFY(defaults->object(QStringLiteral("AskBeforePoppingParkedCardIn")) != QVariant(false));

    alerts.setAnswer(0);  // "Turn Off"
    setAskBeforePoppingParkedCardIn(settings, false);
    QVERIFY(!settings.askBeforePoppingParkedCardIn());
    QCOMPARE(defaults->object(QStringLiteral("AskBeforePoppingParkedCardIn")), QVariant(false));

    setAskBeforePoppingParkedCardIn(settings, false);  // already off: nothing asked
    QCOMPARE(alerts.alerts.size(), 2);
    setAskBeforePoppingParkedCardIn(settings, true);  // on: stored at once, nothing asked
    QVERIFY(settings.askBeforePoppingParkedCardIn());
    QCOMPARE(alerts.alerts.size(), 2);
  }
};

QUILLORA_TEST_MAIN(ParkedCardPopInSettingTest)
#include "test_parked_card_pop_in_setting.moc"
