#pragma once

#include "web/recording/web_recording_browser_host.h"
#include "web/recording/web_recording_tab_recording_coordinator.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>

// A recording browser window without a browser: its tabs have pages until the test closes them.
struct FakeWebRecordingEngine final : WebRecordingEngine {
  QMap<QUuid, WebRecordingNavigationState> pages;
  bool hasWebView(const QUuid& tab) const override { return pages.contains(tab); }
  std::optional<WebRecordingNavigationState> navigationState(const QUuid& tab) const override {
    if (!pages.contains(tab)) return std::nullopt;
    return pages.value(tab);
  }
};

struct FakeWebRecordingHost final : QObject, WebRecordingBrowserHost {
  QUuid id = QUuid::createUuid();
  WebRecordingViewModelState model;
  FakeWebRecordingEngine browser;
  bool open = true;
  bool key = false;

  QUuid addTab(const QString& title = QStringLiteral("Example"), const QUrl& url = QUrl("https://example.org/")) {
    const QUuid tab = QUuid::createUuid();
    browser.pages.insert(tab, WebRecordingNavigationState{false, false, false, url, title});
    model.setActiveTabID(tab);
    return tab;
  }
  QObject* hostObject() override { return this; }
  QUuid windowID() const override { return id; }
  WebRecordingViewModelState& viewModel() override { return model; }
  WebRecordingEngine& engine() override { return browser; }
  bool isWindowOpen() const override { return open; }
  bool isWindowKey() const override { return key; }
  void closeWindow() override { open = false; }
};

// A tab coordinator whose capture engines are entries in a map; stops answer with the file the
// test set for the tab.
struct FakeWebRecordingTabCoordinator final : WebRecordingTabRecordingCoordinator {
  QMap<QUuid, MobilityCoreState> engines;
  QMap<QUuid, QUrl> outputs;
  bool finalizing = false;
  WebRecordingEngine* provider = nullptr;
  QStringList titles;
  std::optional<QUuid> audioTab;

  void setSessionProvider(WebRecordingEngine* engine) override { provider = engine; }
  QList<QUuid> recordingTabs() const override { return engines.keys(); }
  std::optional<MobilityCoreState> engineState(const QUuid& tab) const override {
    if (!engines.contains(tab)) return std::nullopt;
    return engines.value(tab);
  }
  bool hasFinalizingWork() const override { return finalizing; }
  void setAudioTabID(const std::optional<QUuid>& tab) override { audioTab = tab; }
  void start(const QUuid& tab, bool, const QString& title, const std::optional<QUuid>&, const MobilityCoreOptions&,
             std::function<void(const std::optional<WebRecordingError>&)> completion) override {
    titles << title;
    if (engines.size() >= kWebRecordingMaxTabsPerWindow) {
      WebRecordingError wrapper{QStringLiteral("WebRecording"), 7, QStringLiteral("wrapped"),
                                std::make_shared<WebRecordingError>(webRecordingTabLimitError())};
      return completion(wrapper);
    }
    engines.insert(tab, MobilityCoreState::recording);
    completion(std::nullopt);
  }
  void stop(const QUuid& tab, std::function<void(const std::optional<QUrl>&)> completion) override {
    engines.remove(tab);
    completion(outputs.contains(tab) ? std::optional<QUrl>(outputs.value(tab)) : std::nullopt);
  }
  void stopAll(std::function<void(const QList<QUrl>&)> completion) override {
    QList<QUrl> files;
    for (const QUuid& tab : engines.keys())
      if (outputs.contains(tab)) files << outputs.value(tab);
    engines.clear();
    completion(files);
  }
  void pause(const QUuid& tab, std::function<void(bool)> completion) override {
    const bool done = engines.value(tab, MobilityCoreState::idle) == MobilityCoreState::recording;
    if (done) engines[tab] = MobilityCoreState::paused;
    completion(done);
  }
  void resume(const QUuid& tab, std::function<void(bool)> completion) override {
    const bool done = engines.value(tab, MobilityCoreState::idle) == MobilityCoreState::paused;
    if (done) engines[tab] = MobilityCoreState::recording;
    completion(done);
  }
};
