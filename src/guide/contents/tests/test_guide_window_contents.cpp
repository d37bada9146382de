// The registered contents as the guide windows show them.
#include "platform/testing/test_registry.h"

#include "diagnostics/diagnostics_window.h"
#include "guide/contents/guide_window_contents.h"
#include "guide/contents/views/about_uninstall_first_step_view.h"
#include "guide_windows/views/guide_window_chrome.h"
#include "guide_windows/views/guide_window_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "recording_windows/audio/views/audio_input_guide_contents.h"
#include "tools/conversion/views/batch_capture_history_picker_sheet.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLayout>
#include <QLineEdit>

#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

Q_DECLARE_METATYPE(GuideWindowID)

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
    // The areas that register their own context windows at start-up.
    AudioInputGuideContents::registerContents();
    BatchCaptureHistoryPickerSheet::registerContent();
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

  // A window whose opener left out its context shows its fallback text and nothing to press.
  void contextRowsWithoutTheirContextShowOnlyTheirText_data() {
    QTest::addColumn<GuideWindowID>("id");
    QTest::addColumn<QString>("text");
    QTest::newRow("troubleshooting") << GuideWindowID::audioTroubleshooting << "Audio Troubleshooting";
    QTest::newRow("chooser") << GuideWindowID::audioDeviceChooser << "Audio Device Chooser";
    QTest::newRow("tag assignment") << GuideWindowID::perAppMicTagAssignment << "Microphone Tag Assignment";
    QTest::newRow("batch picker") << GuideWindowID::batchCaptureHistoryPicker << "Capture history picker is unavailable.";
    QTest::newRow("uninstall") << GuideWindowID::aboutUninstall << "Uninstall confirmation is unavailable.";
  }
  void contextRowsWithoutTheirContextShowOnlyTheirText() {
    QFETCH(GuideWindowID, id);
    QFETCH(QString, text);
    GuideWindowController* controller = GuideWindowController::show(id);
    QVERIFY(controller);
    QWidget* content = controller->chrome()->content();
    QVERIFY(content);
    QStringList texts;
    for (QLabel* label : content->findChildren<QLabel*>()) texts << label->text();
    if (auto* label = qobject_cast<QLabel*>(content)) texts << label->text();
    QCOMPARE(texts, QStringList{text});
    QVERIFY(content->findChildren<QAbstractButton*>().isEmpty());
    QVERIFY(content->findChildren<QLineEdit*>().isEmpty());
  }

  // The context stored by a later show replaces the fallback at once; the box starts unticked.
  void aContextStoredAfterOpeningReplacesTheFallback() {
    GuideWindowController* controller = GuideWindowController::show(GuideWindowID::aboutUninstall);
    QVERIFY(qobject_cast<QLabel*>(controller->chrome()->content()));
    auto state = std::make_shared<AboutUninstallSessionState>();
    GuideWindowController::show(GuideWindowID::aboutUninstall, std::nullopt, std::nullopt,
                                [state](GuideWindowSession& session) { session.setAboutUninstallState(state); });
    auto* view = qobject_cast<AboutUninstallFirstStepView*>(controller->chrome()->content());
    QVERIFY(view);
    QVERIFY(!view->understandToggle()->isChecked());
    QVERIFY(!view->continueButton()->isEnabled());
    QCOMPARE(view->layout()->contentsMargins(), QMargins(24, 24, 24, 24));
    QVERIFY(view->minimumWidth() >= 400);
    // Unticking again turns the way on off again.
    view->understandToggle()->click();
    QVERIFY(state->understandCannotUndo());
    QVERIFY(view->continueButton()->isEnabled());
    view->understandToggle()->click();
    QVERIFY(!view->continueButton()->isEnabled());
  }

  // What every guide window shows reads as written: no lone "&" a button would take for its
  // mnemonic (and hide), no ellipsis run into a full stop, no other release named as a look's
  // model, no real game titles.
  void everyContentShowsItsWordsAsWritten() {
    const QRegularExpression wrong(QStringLiteral("\u2026\\.|\\d+\\.\\d+-inspired|Toontown|Pirates Online"));
    const QRegularExpression mnemonic(QStringLiteral("(^|[^&])&([^&]|$)"));
    int checked = 0;
    for (GuideWindowID id : GuideWindowContents::registeredIDs()) {
      GuideWindowSession session(id, std::nullopt);
      std::unique_ptr<QWidget> content(GuideWindowController::buildRegisteredContent(id, session));
      if (!content) continue;
      QStringList texts;
      for (QLabel* label : content->findChildren<QLabel*>()) texts << label->text();
      if (auto* label = qobject_cast<QLabel*>(content.get())) texts << label->text();
      for (QAbstractButton* button : content->findChildren<QAbstractButton*>()) {
        // Buttons the style draws hide the "&"; themed ones paint their text as it stands.
        const QMetaObject* kind = button->metaObject();
        if (kind == &QPushButton::staticMetaObject || kind == &QCheckBox::staticMetaObject)
          QVERIFY2(!mnemonic.match(button->text()).hasMatch(), qPrintable(button->text()));
        texts << button->text();
      }
      for (const QString& text : std::as_const(texts)) {
        const QRegularExpressionMatch match = wrong.match(text);
        QVERIFY2(!match.hasMatch(), qPrintable(match.captured() + QStringLiteral(" in: ") + text));
      }
      ++checked;
    }
    QVERIFY(checked > 10);
  }

  // A builder handed an identifier outside its run builds nothing (the window shows an empty
  // content), never another window's view.
  void anIdentifierOutsideABuildersRunGetsNoContent() {
    GuideWindowSession foreign(GuideWindowID::quickSetup, std::nullopt);
    for (GuideWindowID id : {GuideWindowID::floatingToolkitLook, GuideWindowID::cameraCoreCaptureSettings,
                             GuideWindowID::webCaptureBrowserTheme, GuideWindowID::aboutUninstall}) {
      QVERIFY(GuideWindowController::hasContentFactory(id));
      QCOMPARE(GuideWindowController::buildRegisteredContent(id, foreign), nullptr);
    }
  }
};

QUILLORA_TEST_MAIN(GuideWindowContentsTest)
#include "test_guide_window_contents.moc"
