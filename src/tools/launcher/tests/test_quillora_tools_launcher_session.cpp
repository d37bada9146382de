// The tools launcher as its doors open it, with the tools it opens.
#include "platform/testing/test_registry.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "ui/kit/views/tools_hub_row.h"
#include "ui/kit/views/tools_section_header.h"
#include "tools/launcher/quillora_tool_id.h"
#include "tools/launcher/views/quillora_tools_launcher_window.h"
#include "tools/magnifier/toolkit_magnifier_state.h"
#include "tools/mediastudio/media_studio_session.h"
#include "tools/mediastudio/views/media_studio_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

namespace {

void closeLauncherNow() {
  if (QuilloraToolsLauncherWindowController* open = QuilloraToolsLauncherWindowController::shared())
    if (open->window()) open->window()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

class TestQuilloraToolsLauncherSession : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }
  void cleanup() { closeLauncherNow(); }

  void sectionsFollowTheHostCapabilities() {
    using namespace QuilloraToolIDs;
    const QSet<ToolkitHostCapability> both{ToolkitHostCapability::magnifierHostUI,
                                           ToolkitHostCapability::screenReaderHostUI};
    QCOMPARE(toolSections(both), (QList<Section>{{"Media & Archives", {QuilloraToolID::mediaStudio}},
                                                 {"Magnification", {QuilloraToolID::magnifier}},
                                                 {"Accessibility", {QuilloraToolID::textToSpeech}}}));
    QCOMPARE(toolSections({}), (QList<Section>{{"Media & Archives", {QuilloraToolID::mediaStudio}}}));
    QCOMPARE(accessibilityLabel(QuilloraToolID::magnifier), QStringLiteral("Toggle Magnifier overlay"));
    QCOMPARE(accessibilityLabel(QuilloraToolID::textToSpeech), QStringLiteral("Open Text to Speech"));
    QVERIFY(!fromRawValue("Magnifier"));
  }

  void theSettingGatesOnlyTheUnforcedDoor() {
    AppSettings& settings = AppSettings::shared();
    settings.setQuilloraToolsLauncherEnabled(false);
    int notices = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("QuilloraOwnWindowsVisibilityChanged"), [&notices](const Notification&) { ++notices; });
    QuilloraToolsLauncherWindowController::showLauncher(false);
    QVERIFY(!QuilloraToolsLauncherWindowController::shared());
    QCOMPARE(notices, 0);

    QuilloraToolsLauncherWindowController::showLauncher(true);
    QuilloraToolsLauncherWindowController* controller = QuilloraToolsLauncherWindowController::shared();
    QVERIFY(controller);
    QWidget* window = controller->window();
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(notices, 1);
    QCOMPARE(window->windowTitle(), QStringLiteral("Quillora Tools"));
    QStringList headers;
    for (ToolsSectionHeader* header : window->findChildren<ToolsSectionHeader*>()) headers << header->text();
    QCOMPARE(headers, QStringList({"MEDIA & ARCHIVES", "MAGNIFICATION", "ACCESSIBILITY"}));
    NotificationCenter::defaultCenter().removeObserver(token);

    QuilloraToolsLauncherWindowController::closeLauncherIfVisible();
    QVERIFY(!QuilloraToolsLauncherWindowController::shared());
  }

  void rowsOpenTheirTools() {
    UserDefaults::standard().set(QStringLiteral("MediaStudioLastMode"), QStringLiteral("archive"));
    QuilloraToolsLauncherWindowController::showLauncher(true);
    QWidget* launcher = QuilloraToolsLauncherWindowController::shared()->window();
    emit launcher->findChild<ToolsHubRow*>(QStringLiteral("mediaStudio"))->clicked();
    QVERIFY(mediaStudioWindow() && mediaStudioWindow()->isVisible());
    QCOMPARE(MediaStudioSession::shared().mode(), MediaStudioMode(MediaStudioMode::archive));
    mediaStudioWindow()->close();

    ToolkitMagnifierState& magnifier = ToolkitMagnifierState::shared();
    const bool before = magnifier.isEnabled();
    auto* magnifierRow = launcher->findChild<ToolsHubRow*>(QStringLiteral("magnifier"));
    emit magnifierRow->clicked();
    QCOMPARE(UserDefaults::standard().boolValue("ToolkitMagnifierIsEnabled"), std::optional<bool>(!before));
    emit magnifierRow->clicked();
    QCOMPARE(UserDefaults::standard().boolValue("ToolkitMagnifierIsEnabled"), std::optional<bool>(before));
  }

  void badStoredFramesOpenCentredAtTheDefaultSize_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("garbage") << QStringLiteral("garbage");
    QTest::newRow("359 wide") << QStringLiteral("{{100, 100}, {359, 400}}");
    QTest::newRow("279 high") << QStringLiteral("{{100, 100}, {400, 279}}");
    QTest::newRow("off every screen") << QStringLiteral("{{-5000, -5000}, {400, 400}}");
  }
  void badStoredFramesOpenCentredAtTheDefaultSize() {
    QFETCH(QString, stored);
    UserDefaults::standard().set(QString::fromLatin1(QuilloraToolsLauncherWindowController::kFrameKey), stored);
    QuilloraToolsLauncherWindowController::showLauncher(true);
    QWidget* window = QuilloraToolsLauncherWindowController::shared()->window();
    QCOMPARE(window->size(), QSize(420, 360));
    QCOMPARE(window->geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
  }

  void aGoodFrameComesBackAndPinningIsAnnounced() {
    const QRect frame(120, 110, 500, 420);
    UserDefaults::standard().set(QString::fromLatin1(QuilloraToolsLauncherWindowController::kFrameKey),
                                 QStringLiteral("{{120, 110}, {500, 420}}"));
    QuilloraToolsLauncherWindowController::showLauncher(true);
    QuilloraToolsLauncherWindowController* controller = QuilloraToolsLauncherWindowController::shared();
    QCOMPARE(controller->window()->geometry(), frame);
    controller->setPinned(true);
    QVERIFY(controller->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    controller->setPinned(false);
    QVERIFY(!controller->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // A resize by code is not remembered by itself; closing remembers the frame.
    controller->window()->resize(600, 450);
    QCOMPARE(UserDefaults::standard().stringValue(QString::fromLatin1(QuilloraToolsLauncherWindowController::kFrameKey)),
             std::optional<QString>("{{120, 110}, {500, 420}}"));
    controller->window()->close();
    QCOMPARE(UserDefaults::standard().stringValue(QString::fromLatin1(QuilloraToolsLauncherWindowController::kFrameKey)),
             std::optional<QString>("{{120, 110}, {600, 450}}"));
  }
};

QUILLORA_TEST_MAIN(TestQuilloraToolsLauncherSession)
#include "test_quillora_tools_launcher_session.moc"
