// The registered contents as the guide windows show them.
#include "platform/testing/test_registry.h"

#include "diagnostics/diagnostics_window.h"
#include "guide/contents/guide_window_contents.h"
#include "guide/windows/views/guide_window_chrome.h"
#include "guide/windows/views/guide_window_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

class GuideWindowContentsTest : public QObject {
  Q_OBJECT
  std::unique_ptr<UserDefaults> m_defaults = UserDefaults::makeScratch();
  NotificationCenter m_center;
  TestScheduler m_scheduler;
  std::unique_ptr<AppSettings> m_settings;
  std::unique_ptr<RecordingManager> m_manager;

 private slots:
  void initTestCase() {
    m_settings = std::make_unique<AppSettings>(*m_defaults, m_center, m_scheduler);
    m_manager = std::make_unique<RecordingManager>(m_center);
    GuideWindowController::Environment environment;
    environment.defaults = m_defaults.get();
    environment.center = &m_center;
    environment.settings = m_settings.get();
    environment.recordingManager = m_manager.get();
    GuideWindowController::setEnvironment(environment);
    GuideWindowContents::registerAll();
  }
  void cleanup() {
    const auto open = GuideWindowController::openControllers();
    for (GuideWindowController* controller : open) controller->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void cleanupTestCase() { GuideWindowController::resetEnvironment(); }

  void everyRegisteredContentIsReachable() {
    for (GuideWindowID id : GuideWindowContents::registeredIDs()) QVERIFY(GuideWindowController::hasContentFactory(id));
    QVERIFY(GuideWindowContents::registeredIDs().contains(GuideWindowID::diagnosticsExport));
  }

  void diagnosticsShowTheirTextOnceThePayloadArrives() {
    GuideWindowController* controller = GuideWindowController::show(GuideWindowID::diagnosticsExport);
    QVERIFY(controller);
    auto* fallback = qobject_cast<QLabel*>(controller->chrome()->content());
    QVERIFY(fallback);
    QCOMPARE(fallback->text(), QStringLiteral("Diagnostics Export"));
    QVERIFY(qobject_cast<QScrollArea*>(controller->chrome()->contentArea()));

    GuideWindowController::show(GuideWindowID::diagnosticsExport,
                                GuideWindowPayload::diagnostics(QStringLiteral("Capture run"), QStringLiteral("line 1")));
    auto* sheet = qobject_cast<DiagnosticsTextExportSheet*>(controller->chrome()->content());
    QVERIFY(sheet);
    QCOMPARE(sheet->title(), QStringLiteral("Capture run"));
    auto* copy = sheet->findChild<QPushButton*>(QStringLiteral("sheetCopyButton"));
    QVERIFY(copy);
    QCOMPARE(copy->text(), QStringLiteral("Copy diagnostics"));
    QCOMPARE(controller->window()->windowTitle(), QStringLiteral("Capture run"));
  }
};

QUILLORA_TEST_MAIN(GuideWindowContentsTest)
#include "test_guide_window_contents.moc"
