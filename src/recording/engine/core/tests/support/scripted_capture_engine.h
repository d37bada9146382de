#pragma once

#include "recording/engine/core/capture_engine_backend.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/mobility_core_capture_engine_delegate.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

// A recording engine whose behaviour a test writes down: it answers its start and stop at once
// (or holds them until the test releases them), reports its state changes to the delegate as the
// real engines do, and counts frames only when told to.
class ScriptedCaptureEngine final : public CaptureEngineBackend {
 public:
  struct Script {
    std::optional<EngineFailure> startFailure;
    bool holdStart = false;  // answer the start only through answerStart()
    bool holdStop = false;   // answer the stop only through answerStop()
    qint64 frames = 0;
    bool finalizing = false;
    QList<QString> calls;  // "start", "stop", "pause", "resume", in order
    MobilityCoreOptions options;
    std::optional<AppCoreRecordingSessionAudioState> audioState;
    MobilityCoreState state = MobilityCoreState::idle;
    int made = 0;
    ScriptedCaptureEngine* live = nullptr;
  };

  explicit ScriptedCaptureEngine(std::shared_ptr<Script> script) : m_script(std::move(script)) {
    m_script->made++;
    m_script->state = MobilityCoreState::idle;
    m_script->live = this;
  }
  ~ScriptedCaptureEngine() override {
    if (m_script->live == this) m_script->live = nullptr;
  }

  // A factory for MobilityCoreCaptureEngine's engine maker.
  static MobilityCoreCaptureEngine::EngineMaker maker(std::shared_ptr<Script> script,
                                                      std::shared_ptr<QList<Kind>> kinds = {}) {
    return [script, kinds](Kind kind) -> std::unique_ptr<CaptureEngineBackend> {
      if (kinds) kinds->append(kind);
      return std::make_unique<ScriptedCaptureEngine>(script);
    };
  }

  void setOptions(const MobilityCoreOptions& options) override { m_script->options = options; }
  void setDelegate(MobilityCoreCaptureEngineDelegate* delegate) override { m_delegate = delegate; }
  void setSessionRecordingAudioState(const std::optional<AppCoreRecordingSessionAudioState>& s) override {
    m_script->audioState = s;
  }

  void start(const MobilityCoreCaptureMode&, StartCompletion completion) override {
    m_script->calls.append(QStringLiteral("start"));
    m_startCompletion = std::move(completion);
    if (!m_script->holdStart) answerStart();
  }
  void answerStart() {
    auto completion = std::move(m_startCompletion);
    m_startCompletion = nullptr;
    if (!completion) return;
    if (m_script->startFailure) {
      completion(m_script->startFailure);
      return;
    }
    moveTo(MobilityCoreState::recording);
    completion(std::nullopt);
  }

  void stop(Completion completion) override {
    m_script->calls.append(QStringLiteral("stop"));
    m_stopCompletion = std::move(completion);
    if (!m_script->holdStop) answerStop();
  }
  void answerStop() {
    auto completion = std::move(m_stopCompletion);
    m_stopCompletion = nullptr;
    if (!completion) return;
    moveTo(MobilityCoreState::idle);
    completion();
  }

  void pause(Answer answer) override {
    m_script->calls.append(QStringLiteral("pause"));
    const bool ok = m_script->state == MobilityCoreState::recording;
    if (ok) moveTo(MobilityCoreState::paused);
    answer(ok);
  }
  void resume(Answer answer) override {
    m_script->calls.append(QStringLiteral("resume"));
    const bool ok = m_script->state == MobilityCoreState::paused;
    if (ok) moveTo(MobilityCoreState::recording);
    answer(ok);
  }

  MobilityCoreState state() const override { return m_script->state; }
  qint64 framesReceived() const override { return m_script->frames; }
  bool hasFinalizingWork() const override { return m_script->finalizing; }

  // Reports as a real engine does: through the delegate, naming the shared facade.
  void reportFile(const QUrl& url, bool success, const std::optional<MobilityCoreError>& error = std::nullopt) {
    if (m_delegate) m_delegate->captureEngineDidFinalizeFile(&MobilityCoreCaptureEngine::shared(), url, success, error);
  }
  void reportFailure(const MobilityCoreError& error) {
    if (m_delegate) m_delegate->captureEngineDidFail(&MobilityCoreCaptureEngine::shared(), error);
  }

 private:
  void moveTo(MobilityCoreState state) {
    m_script->state = state;
    if (m_delegate) m_delegate->captureEngineStateDidChange(&MobilityCoreCaptureEngine::shared(), state);
  }

  std::shared_ptr<Script> m_script;
  MobilityCoreCaptureEngineDelegate* m_delegate = nullptr;
  StartCompletion m_startCompletion;
  Completion m_stopCompletion;
};
