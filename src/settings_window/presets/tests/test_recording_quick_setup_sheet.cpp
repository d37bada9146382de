#include "platform/testing/test_registry.h"
#include "ui/theme/theme_symbol.h"
#include "guide_windows/views/guide_window_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_manager.h"
#include "recording/manager/recording_manager_environment.h"
#include "settings/store/app_settings.h"
#include "recording/presets/recording_quick_setup_baseline_store.h"
#include "settings_window/presets/recording_quick_setup_sheet_view.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"
#include "ui/theme/quillora_ui_theme.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QtTest>
#include <memory>

class RecordingQuickSetupSheetTest : public QObject {
  Q_OBJECT
  std::unique_ptr<UserDefaults> m_defaults;
  NotificationCenter m_center;
  TestScheduler m_scheduler;
  std::unique_ptr<AppSettings> m_settings;
  std::unique_ptr<RecordingManager> m_manager;
  QList<qint64> m_regionSelections;  // ms after the click
  QElapsedTimer m_clock;

  RecordingQuickSetupSheetView* openSheet() {
    GuideWindowController* controller = GuideWindowController::show(GuideWindowID::quickSetup);
    return controller ? controller->window()->findChild<RecordingQuickSetupSheetView*>() : nullptr;
  }

 private slots:
  void init() {
    m_defaults = UserDefaults::makeScratch();
    m_settings = std::make_unique<AppSettings>(*m_defaults, m_center, m_scheduler);
    m_settings->setRecordingEngine(QStringLiteral("sc"));
    m_settings->setDisplayMode(QStringLiteral("single"));
    m_settings->setRecordingTarget(QStringLiteral("main"));
    RecordingManagerEnvironment env;
    env.settings = m_settings.get();
    env.startRegionSelection = [this](auto) { m_regionSelections << m_clock.elapsed(); };
    m_manager = std::make_unique<RecordingManager>(m_center, env);
    m_regionSelections.clear();
    GuideWindowController::Environment environment;
    environment.defaults = m_defaults.get();
    environment.center = &m_center;
    environment.settings = m_settings.get();
    environment.recordingManager = m_manager.get();
    GuideWindowController::setEnvironment(environment);
    RecordingQuickSetupSheetContent::registerContent();
  }
  void cleanup() {
    const auto open = GuideWindowController::openControllers();
    for (GuideWindowController* controller : open) controller->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GuideWindowController::resetEnvironment();
    RecordingQuickSetupBaselineStore::endSession(*m_defaults);
    m_manager.reset();
  }

  void sectionsFollowEngineDisplayAndAudio_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("displayMode");
    QTest::addColumn<QString>("audioMode");
    QTest::addColumn<int>("texts");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<int>("rows");
    QTest::newRow("camera") << "cameracore" << "single" << "fullSystemAudio" << 3 << QStringList{} << 0;
    QTest::newRow("appcore full") << "appcore" << "single" << "fullSystemAudio" << 3
                                  << QStringList{"Single display setups"} << 7;
    QTest::newRow("appcore per app") << "appcore" << "multi" << "perAppAudio" << 4
                                     << QStringList{"Multi-display setups", "Window capture — profiles"} << 12;
    QTest::newRow("sc multi") << "sc" << "multi" << "fullSystemAudio" << 4
                              << QStringList{"Multi-display setups", "Window & region",
                                             "Multiple windows — capture profiles", "Multiple regions — capture profiles"}
                              << 26;
  }
  void sectionsFollowEngineDisplayAndAudio() {
    QFETCH(QString, engine);
    QFETCH(QString, displayMode);
    QFETCH(QString, audioMode);
    QFETCH(int, texts);
    QFETCH(QStringList, sections);
    QFETCH(int, rows);
    m_settings->setRecordingEngine(engine);
    m_settings->setDisplayMode(displayMode);
    m_settings->setAppCoreAudioCaptureMode(audioMode);
    RecordingQuickSetupSheetView sheet(*m_settings, *m_manager);
    QCOMPARE(sheet.informationTexts().size(), texts);
    QCOMPARE(sheet.sectionTitles(), sections);
    QCOMPARE(sheet.rowPresetIDs().size(), rows);
    // Every row shows a symbol the icon set has.
    int symbols = 0;
    for (const QWidget* symbol : sheet.findChildren<QWidget*>()) {
      const QString drawn = symbol->property("drawnSymbol").toString();
      if (drawn.isEmpty()) continue;
      ++symbols;
      QVERIFY2(ThemeSymbol::exists(drawn), qPrintable(symbol->objectName() + QStringLiteral(" → ") + drawn));
    }
    QCOMPARE(symbols, rows);
    QCOMPARE(sheet.restoreButton()->isVisibleTo(&sheet), engine != QLatin1String("cameracore"));
    QVERIFY(sheet.activeRowIDs().size() <= 1);
  }

  // The window: restore is off while the settings match the snapshot; Apply on "Record a region"
  // opens the region selection 0.35 s later only with the auto-open setting; closing ends the
  // session and drops the older stored snapshots.
  void theWindowAppliesAndRestores() {
    m_defaults->set(QStringLiteral("QuickSetupBaseline_mobilityCore_single"), QStringLiteral("old"));
    RecordingQuickSetupSheetView* sheet = openSheet();
    QVERIFY(sheet);
    QVERIFY(!sheet->restoreButton()->isEnabled());
    QVERIFY(sheet->matchCaption()->isVisibleTo(sheet));
    QVERIFY(!m_defaults->hasStoredValue(QStringLiteral("QuickSetupBaseline_mobilityCore_single")));

    m_settings->setQuickSetupAutoOpenWindowRegionPicker(true);
    const int region = sheet->rowPresetIDs().indexOf(QStringLiteral("mc_region"));
    QVERIFY(region >= 0);
    m_clock.start();
    sheet->applyButtons()[region]->click();
    QCOMPARE(m_settings->recordingTarget(), QStringLiteral("region"));
    QTRY_COMPARE(m_regionSelections.size(), 1);
    QVERIFY2(m_regionSelections[0] >= 340, qPrintable(QString::number(m_regionSelections[0])));
    QTRY_VERIFY(sheet->restoreButton()->isEnabled());
    QVERIFY(!sheet->matchCaption()->isVisibleTo(sheet));
    QCOMPARE(sheet->activeRowIDs(), QStringList{"mc_region"});

    m_settings->setQuickSetupAutoOpenWindowRegionPicker(false);
    QTRY_VERIFY(!sheet->applyButtons().isEmpty());
    sheet->applyButtons()[sheet->rowPresetIDs().indexOf(QStringLiteral("mc_window"))]->click();
    QTest::qWait(500);
    QCOMPARE(m_regionSelections.size(), 1);

    sheet->restoreButton()->click();
    QCOMPARE(m_settings->recordingTarget(), QStringLiteral("main"));
    QTRY_VERIFY(sheet->matchCaption()->isVisibleTo(sheet));

    m_defaults->set(QStringLiteral("QuickSetupBaseline_appCore_multi"), QStringLiteral("old"));
    GuideWindowController::openControllers().value(GuideWindowID::quickSetup)->close();
    QVERIFY(!RecordingQuickSetupBaselineStore::isSessionActive());
    QVERIFY(!m_defaults->hasStoredValue(QStringLiteral("QuickSetupBaseline_appCore_multi")));
  }

  // The applied row's "Active" badge reads on its wash in every theme: 4.5:1, 7:1 under High
  // Contrast.
  void theActiveBadgeReadsInEveryTheme_data() {
    QTest::addColumn<QString>("theme");
    for (QuilloraUITheme theme : QuilloraUIThemes::allCases())
      QTest::newRow(qPrintable(QuilloraUIThemes::rawValue(theme))) << QuilloraUIThemes::rawValue(theme);
  }
  void theActiveBadgeReadsInEveryTheme() {
    QFETCH(QString, theme);
    m_settings->setUiTheme(theme);
    RecordingQuickSetupSheetView* sheet = openSheet();
    QVERIFY(sheet);
    QWidget* window = sheet->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    sheet->applyButtons()[sheet->rowPresetIDs().indexOf(QStringLiteral("mc_window"))]->click();
    QTRY_VERIFY(!sheet->activeRowIDs().isEmpty());
    QLabel* badge = nullptr;
    QTRY_VERIFY((badge = window->findChild<QLabel*>(QStringLiteral("activeBadge"))) && badge->isVisible());
    for (QWidget* up = badge->parentWidget(); up; up = up->parentWidget())
      if (auto* scroll = qobject_cast<QScrollArea*>(up)) scroll->ensureWidgetVisible(badge, 0, 40);
    QTest::qWait(50);
    const QImage grab = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double dpr = grab.devicePixelRatio();
    const QRect box = QRect(badge->mapTo(window, QPoint(0, 0)), badge->size()).adjusted(3, 3, -3, -3);
    const QRect area = QRectF(box.x() * dpr, box.y() * dpr, box.width() * dpr, box.height() * dpr).toAlignedRect();
    const QColor fill = PixelContrast::dominantColour(grab, area);
    const double ratio = PixelContrast::strongestContrast(grab, area, fill);
    const double needed = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    QVERIFY2(ratio >= needed, qPrintable(QStringLiteral("%1:1 on %2, needs %3:1").arg(ratio, 0, 'f', 2).arg(fill.name()).arg(needed)));
  }

  // While a recording runs nothing can be applied or restored; a refusal alerts.
  void recordingDisablesTheControls() {
    RecordingQuickSetupSheetView sheet(*m_settings, *m_manager, false);
    for (GlassyButton* apply : sheet.applyButtons()) QVERIFY(!apply->isEnabled());
    QVERIFY(!sheet.restoreButton()->isEnabled());

    RecordingQuickSetupSheetView open(*m_settings, *m_manager);
    RecordingAlertPresenter alerts;
    m_manager->setCameraCoreWindowVisible(true);
    open.applyButtons().first()->click();
    QCOMPARE(alerts.alerts.size(), 1);
    QCOMPARE(alerts.alerts[0].title, QStringLiteral("Cannot Change Setup"));
    QCOMPARE(m_settings->recordingTarget(), QStringLiteral("main"));
  }
};

QUILLORA_TEST_MAIN(RecordingQuickSetupSheetTest)
#include "test_recording_quick_setup_sheet.moc"
