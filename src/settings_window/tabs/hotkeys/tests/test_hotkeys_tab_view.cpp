// The Hot Keys tab as the settings window shows it: which cards it places, search and the jump
// to a chosen row, recording through a row, and Clear All.
#include "platform/testing/test_registry.h"
#include "fixtures/hotkeys_tab_test_rig.h"

#include "platform/testing/log_capture.h"
#include "platform/testing/recording_alert_presenter.h"
#include "settings_window/cards/views/custom_hotkey_row.h"
#include "settings_window/cards/views/hotkey_cards.h"
#include "settings_window/tabs/hotkeys/views/hotkeys_tab_search_bar.h"
#include "settings_window/tabs/hotkeys/views/hotkeys_tab_search_results_panel.h"
#include "settings_window/tabs/hotkeys/views/hotkeys_tab_view.h"
#include "hotkeys/hotkey_recorder.h"
#include "hotkeys/views/hotkey_recorder_view.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>
#include <algorithm>

namespace {

const QStringList kAllHotkeyCards{"hotkeyCard.screenshotShortcuts", "hotkeyCard.multiDisplayCaptureHotkeys",
                                  "hotkeyCard.recordingHotkeys",    "hotkeyCard.cameraHotkeys",
                                  "hotkeyCard.generalHotkeys",      "hotkeyCard.magnifierHotkeys"};

// The cards on the page, top to bottom.
QStringList placedCards(HotkeysTabView& tab) {
  QList<SettingsPopoutHotkeysCard*> cards;
  for (const QString& name : kAllHotkeyCards)
    if (auto* card = tab.findChild<SettingsPopoutHotkeysCard*>(name); card && card->isVisibleTo(&tab)) cards << card;
  std::sort(cards.begin(), cards.end(), [&](auto* a, auto* b) { return a->mapTo(&tab, QPoint()).y() < b->mapTo(&tab, QPoint()).y(); });
  QStringList out;
  for (auto* card : cards) out << card->objectName();
  return out;
}

// The vertical centre of a row within the scroll area's viewport, as a fraction of its height.
double rowCentreInViewport(HotkeysTabView& tab, QWidget* row) {
  QWidget* viewport = tab.scrollArea()->viewport();
  return double(row->mapTo(viewport, QPoint(0, row->height() / 2)).y()) / viewport->height();
}

void settleTab(HotkeysTabTestRig& rig) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  rig.scheduler.runPending();
}

}  // namespace

class HotkeysTabViewTest : public QObject {
  Q_OBJECT

 private slots:
  void cardsFollowTheSettings_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("several displays") << QString() << QVariant() << QStringList{};
    QTest::newRow("single display") << "displayMode" << QVariant("single") << QStringList{"hotkeyCard.multiDisplayCaptureHotkeys"};
    QTest::newRow("recording off") << "isScreenRecordingEnabled" << QVariant(false) << QStringList{"hotkeyCard.recordingHotkeys"};
    QTest::newRow("cameracore") << "recordingEngine" << QVariant("cameracore") << QStringList{"hotkeyCard.cameraHotkeys"};
    for (const char* target : {"window", "region", "active", "multiWindow", "multiRegion"})
      QTest::newRow(target) << "recordingTarget" << QVariant(target) << QStringList{"hotkeyCard.cameraHotkeys"};
  }

  void cardsFollowTheSettings() {
    QFETCH(QString, setting);
    QFETCH(QVariant, value);
    QFETCH(QStringList, absent);
    HotkeysTabTestRig rig;
    rig.settings->setDisplayMode(QStringLiteral("multi"));
    HotkeysTabView tab(*rig.settings, *rig.manager);
    tab.resize(800, 2400);
    tab.show();
    QCOMPARE(placedCards(tab), kAllHotkeyCards);
    if (!setting.isEmpty()) QVERIFY(rig.settings->setValue(*AppSettings::settingNamed(setting), value));
    settleTab(rig);
    QStringList expected = kAllHotkeyCards;
    for (const QString& gone : absent) {
      expected.removeAll(gone);
      QVERIFY(!tab.findChild<QWidget*>(gone));
    }
    QCOMPARE(placedCards(tab), expected);
    QVERIFY(tab.findChild<QWidget*>(QStringLiteral("hotkeysTabNotice"))->isVisibleTo(&tab));
  }

  void audioOnlyCaptureAndNotesOff() {
    HotkeysTabTestRig rig;
    rig.settings->setDisplayMode(QStringLiteral("multi"));
    HotkeysTabView tab(*rig.settings, *rig.manager);
    tab.resize(800, 2400);
    tab.show();
    rig.settings->setRecordingEngine(QStringLiteral("appcore"));
    settleTab(rig);
    QVERIFY(placedCards(tab).contains(QStringLiteral("hotkeyCard.cameraHotkeys")));
    rig.settings->setAppCoreCaptureShape(QStringLiteral("audioOnly"));
    rig.settings->setShowInformationNotes(false);
    settleTab(rig);
    QVERIFY(!placedCards(tab).contains(QStringLiteral("hotkeyCard.cameraHotkeys")));
    QVERIFY(!tab.findChild<QWidget*>(QStringLiteral("hotkeysTabNotice"))->isVisibleTo(&tab));
    // The screenshot card's rows carry the table's texts and their scroll identities.
    auto* row = tab.findChild<CustomHotkeyRow*>(QStringLiteral("hotkey.screenshot_window"));
    QVERIFY(row);
    QCOMPARE(row->findChild<QLabel*>(QStringLiteral("hotkeyRowTitle"))->text(), QStringLiteral("Window Screenshot"));
  }

  void searchReplacesTheCardsAndAPickJumpsToTheRow() {
    HotkeysTabTestRig rig;
    HotkeysTabView tab(*rig.settings, *rig.manager);
    tab.resize(760, 420);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));

    tab.setSearchQuery(QStringLiteral("   "));
    QVERIFY(!tab.isSearching());
    QVERIFY(tab.findChild<QWidget*>(QStringLiteral("hotkeysTabBrowse"))->isVisibleTo(&tab));

    QTest::keyClicks(tab.searchBar()->field(), QStringLiteral("camera"));
    settleTab(rig);
    QVERIFY(tab.isSearching());
    QVERIFY(!tab.findChild<QWidget*>(QStringLiteral("hotkeysTabBrowse"))->isVisibleTo(&tab));
    QAbstractButton* result = tab.resultsPanel()->resultButton(QStringLiteral("camera_toggle"));
    QVERIFY(result);
    QVERIFY(result->isVisibleTo(&tab));

    QTest::mouseClick(result, Qt::LeftButton);
    QCOMPARE(tab.searchBar()->query(), QString());
    QVERIFY(tab.findChild<QWidget*>(QStringLiteral("hotkeysTabBrowse"))->isVisibleTo(&tab));
    auto* row = tab.findChild<CustomHotkeyRow*>(QStringLiteral("hotkey.camera_toggle"));
    QVERIFY(row->isHighlighted());
    QCOMPARE(tab.pendingScrollTarget(), std::optional<QString>(QStringLiteral("hotkey.camera_toggle")));
    rig.scheduler.runPending();  // the next turn: centred
    QVERIFY(tab.scrollArea()->verticalScrollBar()->value() > 0);
    const double centre = rowCentreInViewport(tab, row);
    QVERIFY2(centre > 1.0 / 3 && centre < 2.0 / 3, qPrintable(QString::number(centre)));
    rig.scheduler.advance(150);
    QCOMPARE(tab.pendingScrollTarget(), std::nullopt);

    // A second pick 1 s later keeps its own highlight until 1.5 s after it.
    rig.scheduler.advance(850);
    tab.setSearchQuery(QStringLiteral("magnifier freeze"));
    QCoreApplication::processEvents();
    QTest::mouseClick(tab.resultsPanel()->resultButton(QStringLiteral("magnifier_toggle_freeze")), Qt::LeftButton);
    auto* freeze = tab.findChild<CustomHotkeyRow*>(QStringLiteral("hotkey.magnifier_toggle_freeze"));
    QVERIFY(freeze->isHighlighted());
    QVERIFY(!row->isHighlighted());
    rig.scheduler.advance(500);  // the first pick's timer: not its highlight any more
    QVERIFY(freeze->isHighlighted());
    rig.scheduler.advance(1000);
    QVERIFY(!freeze->isHighlighted());
    QCOMPARE(tab.highlightedScrollTarget(), std::nullopt);

    // Clearing the field by hand scrolls nowhere.
    tab.scrollArea()->verticalScrollBar()->setValue(0);
    tab.setSearchQuery(QStringLiteral("zoom"));
    QCoreApplication::processEvents();
    QTest::mouseClick(tab.searchBar()->clearButton(), Qt::LeftButton);
    rig.scheduler.advance(200);
    QCOMPARE(tab.scrollArea()->verticalScrollBar()->value(), 0);
  }

  void resultsListCountsAndQuotesTheQuery() {
    HotkeysTabTestRig rig;
    HotkeysTabView tab(*rig.settings, *rig.manager);
    tab.setSearchQuery(QStringLiteral("magnifier zoom"));
    QCOMPARE(tab.resultsPanel()->findChild<QLabel*>(QStringLiteral("hotkeysSearchCount"))->text(), QStringLiteral("4 shortcuts"));
    tab.setSearchQuery(QStringLiteral("freeze"));
    settleTab(rig);
    QCOMPARE(tab.resultsPanel()->findChild<QLabel*>(QStringLiteral("hotkeysSearchCount"))->text(), QStringLiteral("1 shortcut"));
    tab.setSearchQuery(QStringLiteral(" teleport "));
    settleTab(rig);
    QCOMPARE(tab.resultsPanel()->findChild<QLabel*>(QStringLiteral("hotkeysSearchEmpty"))->text(),
             QStringLiteral("No shortcuts match \u201C teleport \u201D."));
  }

  void recordedShortcutIsStoredAndRegisteredOnlyWhenAvailable() {
    HotkeysTabTestRig rig;
    rig.settings->setWebCaptureNetworkEnabled(true);
    HotkeysTabView tab(*rig.settings, *rig.manager);
    LogCapture log;
    auto* web = tab.findChild<CustomHotkeyRow*>(QStringLiteral("hotkey.web_capture"));
    QVERIFY(web);
    // Network access goes off while the row is still on screen (its card drops it on a later turn).
    rig.settings->setWebCaptureNetworkEnabled(false);
    HotkeyRecorder& recorder = web->recorderView()->recorder();
    recorder.startRecording();
    recorder.handleKeyDown('c', KeyModifier::Control | KeyModifier::Alt, 0);
    rig.scheduler.advance(100);
    const HotkeyConfig stored = rig.manager->hotkeys().value(QStringLiteral("web_capture"));
    QCOMPARE(stored.key.toLower(), QStringLiteral("c"));
    QVERIFY(rig.defaults->dataValue(QStringLiteral("CustomHotkeys")).value_or(QByteArray()).contains("web_capture"));
    QVERIFY(!rig.manager->registeredActions().contains(QStringLiteral("web_capture")));
  }

  void clearAllAsksFirst() {
    HotkeysTabTestRig rig;
    HotkeysTabView tab(*rig.settings, *rig.manager);
    const HotkeyTable before = rig.manager->hotkeys();
    QVERIFY(!rig.manager->shortcutDisplayString(QStringLiteral("screenshot_selection")).isEmpty());
    LogCapture log;
    {
      RecordingAlertPresenter cancel(0);
      QTest::mouseClick(tab.findChild<QPushButton*>(QStringLiteral("hotkeysClearAll")), Qt::LeftButton);
      QCOMPARE(cancel.titles(), QStringList{"Clear All Keyboard Shortcuts?"});
      const AlertRequest& asked = cancel.alerts.first();
      QCOMPARE(asked.buttons, (QStringList{"Cancel", "Clear All"}));
      QCOMPARE(asked.resolvedCancelButton(), 0);
      QVERIFY(asked.resolvedDefaultButton() != asked.destructiveButton);
      QCOMPARE(rig.manager->hotkeys(), before);
    }
    RecordingAlertPresenter confirm(1);
    QTest::mouseClick(tab.findChild<QPushButton*>(QStringLiteral("hotkeysClearAll")), Qt::LeftButton);
    for (const HotkeyConfig& config : rig.manager->hotkeys()) QVERIFY(config.key.isEmpty());
    QVERIFY(rig.manager->registeredActions().isEmpty());
    QVERIFY(log.hasLine(QStringLiteral("🧹 HotkeyManager: Cleared all keyboard shortcuts")));
    // The next load merges no factory shortcut back.
    rig.manager->loadHotkeys();
    QCOMPARE(rig.manager->shortcutDisplayString(QStringLiteral("screenshot_selection")), QString());
  }
};

QUILLORA_TEST_MAIN(HotkeysTabViewTest)
#include "test_hotkeys_tab_view.moc"
