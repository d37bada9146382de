#pragma once

// A tab recording over plain coloured views, and the waits its tests share.

#include "platform/testing/media_tools.h"
#include "platform/testing/test_environment.h"
#include "recording/engine/core/mobility_core_capture_engine_delegate.h"
#include "web/recording/capture/web_recording_capture_session_providing.h"
#include "web/recording/web_recording_capture_engine.h"

#include <QDir>
#include <QHash>
#include <QJsonObject>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <functional>

namespace webrecordingtest {

// Tabs with plain coloured views; the next `failures` look-ups find no view.
struct ColourTabs final : WebRecordingCaptureSessionProviding {
  QHash<QUuid, QWidget*> views;
  mutable std::atomic<int> failures{0};
  QWidget* webView(const QUuid& tab) const override {
    if (failures.load() > 0) {
      --failures;
      return nullptr;
    }
    return views.value(tab);
  }
};

struct FinalisedFile {
  QUrl url;
  bool success = false;
  QString error;
};

struct EngineReports final : MobilityCoreCaptureEngineDelegate {
  QStringList states;
  QList<QUrl> started;
  QList<FinalisedFile> finalised;
  void captureEngineStateDidChange(MobilityCoreCaptureEngine*, MobilityCoreState state) override {
    states << mobilityCoreStateName(state);
  }
  void captureEngineDidStartFile(MobilityCoreCaptureEngine*, const QUrl& url, quint32) override { started << url; }
  void captureEngineDidFinalizeFile(MobilityCoreCaptureEngine*, const QUrl& url, bool success,
                                    const std::optional<MobilityCoreError>& error) override {
    finalised << FinalisedFile{url, success, error ? error->description() : QString()};
  }
  void captureEngineDidFail(MobilityCoreCaptureEngine*, const MobilityCoreError&) override {}
};

struct EngineRig {
  TestEnvironment::IsolatedHome home;
  QWidget view;
  ColourTabs tabs;
  QUuid tab = QUuid::createUuid();
  EngineReports reports;
  QString folder;

  EngineRig(QSize size = QSize(320, 180)) {
    view.resize(size);
    view.setAutoFillBackground(true);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, QColor(40, 120, 220));
    view.setPalette(palette);
    tabs.views.insert(tab, &view);
    folder = home.path() + QStringLiteral("/Movies");
    QDir().mkpath(folder);
  }

  std::shared_ptr<WebRecordingCaptureEngine> makeEngine(qint64 fps = 30) {
    auto engine = WebRecordingCaptureEngine::make();
    engine->options.fps = fps;
    engine->options.container = MobilityCoreContainer::mp4;
    engine->options.outputDirectory = QUrl::fromLocalFile(folder);
    engine->availableCapacity = [](const QUrl&) { return std::optional<qint64>(qint64(1) << 40); };
    engine->setSessionProvider(&tabs);
    engine->setDelegate(&reports);
    return engine;
  }

  QStringList files() const { return QDir(folder).entryList(QDir::Files); }
};

inline std::optional<EngineFailure> startEngine(WebRecordingCaptureEngine& engine, const QUuid& tab,
                                         const std::optional<QString>& title, bool externalPump,
                                                bool withAudio = false) {
  bool done = false;
  std::optional<EngineFailure> failure;
  engine.start(tab, withAudio, title, nullptr, externalPump, [&](const std::optional<EngineFailure>& f) {
    failure = f;
    done = true;
  });
  [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 10000); }();
  return failure;
}

inline bool answerOf(std::function<void(std::function<void(bool)>)> call) {
  std::optional<bool> answer;
  call([&](bool done) { answer = done; });
  (void)QTest::qWaitFor([&] { return answer.has_value(); }, 10000);
  return answer.value_or(false);
}

inline void stopEngine(WebRecordingCaptureEngine& engine) {
  bool done = false;
  engine.stop([&] { done = true; });
  (void)QTest::qWaitFor([&] { return done; }, 30000);
}

inline double probedSeconds(const QString& path) { return MediaTools::ffprobe(path)[QStringLiteral("format")].toObject()[QStringLiteral("duration")].toString().toDouble(); }

}  // namespace webrecordingtest
