#pragma once

// What the camera door tests share: the application started in the test with its Recording tab,
// the camera windows as the user sees them, the name on a camera's stage, the screen and AppCore
// camera cards' camera menu, a preferences import of cameras, and the application's actions
// called on the session bus as another program would.
#include "app/startup_hooks.h"
#include "app/startup_wiring.h"
#include "camera/pipeline/views/camera_core_filtered_preview_view.h"
#include "camera_windows/cards/camera_capture_card.h"
#include "camera_windows/pip/camera_pip_power_button.h"
#include "camera_windows/views/camera_core_preview_view.h"
#include "settings/store/app_settings.h"
#include "settings/store/unpublished_settings.h"
#include "settings_window/window/settings_window_view.h"
#include "support/preferences/preferences_backup_format.h"
#include "support/preferences/preferences_transfer.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <memory>

namespace CameraDoors {

// The application's start-up steps that matter to the cameras (services, tray, the recording
// folder, hot keys, the bus), then its Settings window's Recording tab shown at `size`.
inline std::unique_ptr<QWidget> startWithRecordingTab(QSize size) {
  StartupHooks hooks = makeStartupHooks();
  hooks.installServices();
  if (hooks.initializeMenuBar) hooks.initializeMenuBar();
  hooks.prepareRecordingOutputAccess();
  hooks.initializeHotkeys();
  hooks.updateAppShortcutParameters();
  std::unique_ptr<QWidget> page(SettingsWindowView::tabContentFactory()(SettingsTab::recording, AppSettings::shared()));
  page->resize(size);
  page->show();
  return page;
}

// The current engine's camera card on `page` (Camera Capture, AppCore Camera): its power button
// when the camera is off, then its camera menu's item for `id`, triggered as a click does. What
// was done, in words.
inline QString chooseOnEngineCard(QWidget* page, const QString& id) {
  const QString engine = AppSettings::shared().recordingEngine();
  const auto wanted = engine == QLatin1String("sc") ? CameraCaptureCard::Engine::screen : CameraCaptureCard::Engine::appCore;
  for (CameraCaptureCard* card : page->findChildren<CameraCaptureCard*>()) {
    if (card->engine() != wanted || !card->isVisible()) continue;
    QString how = QStringLiteral("card: %1 camera ").arg(engine);
    if (!card->isCameraEnabled()) {
      card->powerButton()->click();
      how = QStringLiteral("card: %1 power, then camera ").arg(engine);
    }
    auto* menu = card->findChild<QToolButton*>(QStringLiteral("cameraMenu"));
    if (!menu || !menu->menu()) return how + id + QStringLiteral(" (the camera stays off)");
    emit menu->menu()->aboutToShow();
    for (QAction* action : menu->menu()->actions())
      if (action->data().toString() == id) {
        action->trigger();
        return how + id;
      }
    return how + id + QStringLiteral(" (not listed)");
  }
  return QStringLiteral("card: %1 camera %2 (not offered)").arg(engine, id);
}

// A preferences backup choosing `id` for every engine, imported without asking; false when the
// backup was not read.
inline bool importCameraChoices(const QString& id) {
  QJsonObject entries;
  for (const char* key : {"AppCoreCameraDeviceID", "SelectedCameraDeviceID", "CameraCoreCameraID"})
    entries.insert(QString::fromLatin1(key), *encodePreferenceValue(id));
  return !PreferencesTransfer::shared().importPreferencesBackup(serializePreferencesBackup(entries));
}

// The visible camera window whose title bar bears the label.
inline QWidget* cameraWindowNamed(const QString& accessibleLabel) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String("cameraCoreWindow") && window->isVisible()) {
      auto* bar = window->findChild<QWidget*>(QStringLiteral("immersiveTitleBar"));
      if (bar && bar->accessibleName() == accessibleLabel) return window;
    }
  return nullptr;
}

// The name on the camera's stage: its one label that is neither the look's badge nor the status.
inline QString stageLabel(CameraCorePreviewView* content) {
  if (!content) return {};
  for (QLabel* label : content->preview()->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
    if (label != content->filterBadge() && label != content->statusLine() && label->isVisible()) return label->text();
  return {};
}

// A method of the application's actions on the session bus, with its text arguments; the answer
// comes while this process runs its events.
inline bool callActionsBus(const QString& method, const QStringList& arguments = {}) {
  QProcess gdbus;
  gdbus.start(QStringLiteral("gdbus"),
              QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                          QStringLiteral("com.orbitalquarry.Quillora"), QStringLiteral("--object-path"),
                          QStringLiteral("/com/orbitalquarry/Quillora/Actions"), QStringLiteral("--method"),
                          QStringLiteral("com.orbitalquarry.Quillora.Actions.") + method} +
                  arguments);
  QElapsedTimer waited;
  waited.start();
  while (gdbus.state() != QProcess::NotRunning && waited.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    gdbus.waitForFinished(10);
  }
  return gdbus.exitStatus() == QProcess::NormalExit && gdbus.exitCode() == 0;
}

}  // namespace CameraDoors
