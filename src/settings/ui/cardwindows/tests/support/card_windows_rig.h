#pragma once

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/testing/test_environment.h"
#include "settings/store/unpublished_settings.h"
#include "settings/ui/cards/settings_parked_companions_store.h"
#include "settings/ui/cards/tests/support/card_view_rig.h"
#include "settings/ui/cardwindows/views/settings_card_slice_windows.h"
#include "settings/ui/cardwindows/views/settings_card_windows_startup.h"
#include "settings/ui/cardwindows/views/settings_parked_card_modeless_prompt.h"
#include "settings/ui/cardwindows/views/settings_undocked_card_windows.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"

#include <QProcess>
#include <QTest>
#include <memory>

// The output of a tool of the test session (xdotool, xprop); empty when it fails.
inline QString runSessionTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(10000)) return {};
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Slice windows and their parked panels over scratch settings, with their own mover and prompt,
// installed as the card windows; the parked list is the shared store's (left empty).
struct CardWindowsRig {
  TestEnvironment::IsolatedHome home;
  CardViewRig rig;
  QuilloraBorderlessWindowMovementController mover{
      [this] { return hidePoppedOutSettingsSlicesFromCaptures(*rig.settings); }, CaptureExclusionRegistry::shared()};
  std::unique_ptr<SettingsCardSliceWindows> cards;
  std::unique_ptr<SettingsParkedCardModelessPromptController> prompts;
  std::unique_ptr<SettingsUndockedCardWindows> parked;
  int visibilityPosts = 0;

  explicit CardWindowsRig(const QVariantMap& stored = {}) : rig(stored) {
    SettingsCardWindowEnvironment environment;
    environment.settings = rig.settings.get();
    environment.center = &rig.center;
    environment.recordingManager = rig.manager.get();
    environment.mover = &mover;
    cards = std::make_unique<SettingsCardSliceWindows>(environment);
    SettingsCardWindowsStartup::install(*rig.settings, *rig.manager, rig.center, *cards, {});
    prompts = std::make_unique<SettingsParkedCardModelessPromptController>(*rig.settings);
    parked = std::make_unique<SettingsUndockedCardWindows>(*cards, SettingsParkedCompanionsStore::shared(), *prompts);
    ParkedCardTurnOffAskPrompt::install(prompts.get());
    SettingsSliceCaptureSharing::install(&mover);
    rig.center.addObserver(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"),
                           [this](const Notification&) { ++visibilityPosts; });
  }
  ~CardWindowsRig() {
    parked.reset();
    SettingsParkedCompanionsStore::shared().setOpenCardIDs({});
    prompts.reset();
    cards.reset();
    SettingsCardWindows::install(nullptr);
    SettingsSliceCaptureSharing::install(nullptr);
  }
  QWidget* window(SettingsPopoutCardID id) const {
    SettingsCardWindowController* controller = cards->controller(id);
    return controller ? controller->window() : nullptr;
  }
  // Shows the card and waits for its window on screen.
  QWidget* open(SettingsPopoutCardID id) {
    cards->show(id);
    QWidget* shown = window(id);
    return shown && QTest::qWaitForWindowExposed(shown) ? shown : nullptr;
  }
  void closeAndWait(SettingsPopoutCardID id) {
    QPointer<QWidget> shown = window(id);
    cards->controller(id)->close();
    QTRY_VERIFY(!shown);
    QTRY_VERIFY(!cards->controller(id));
  }
};
