#pragma once

#include "recording/engine/core/mobility_core_capture_engine_delegate.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// A delegate that writes down what it hears, in order: "state:recording", "fail:<text>",
// "file:<name>:<success>", "started:<name>:<display>", "interrupted:<reason>".
class RecordingDelegateLog final : public MobilityCoreCaptureEngineDelegate {
 public:
  void captureEngineStateDidChange(MobilityCoreCaptureEngine*, MobilityCoreState state) override {
    events << QStringLiteral("state:") + mobilityCoreStateName(state);
  }
  void captureEngineDidStartFile(MobilityCoreCaptureEngine*, const QUrl& url, quint32 displayID) override {
    events << QStringLiteral("started:%1:%2").arg(url.fileName()).arg(displayID);
  }
  void captureEngineDidFinalizeFile(MobilityCoreCaptureEngine*, const QUrl& url, bool success,
                                    const std::optional<MobilityCoreError>&) override {
    events << QStringLiteral("file:%1:%2").arg(url.fileName()).arg(success);
  }
  void captureEngineDidFail(MobilityCoreCaptureEngine*, const MobilityCoreError& error) override {
    events << QStringLiteral("fail:") + error.description();
  }

  void captureEngineRecordingInterrupted(MobilityCoreCaptureEngine*, const QString& reason) override {
    events << QStringLiteral("interrupted:") + reason;
  }

  void captureEngineDidCountFrames(MobilityCoreCaptureEngine*, const QUrl&, const RecordingFrameCounts& c) override {
    counts << c;
  }

  QStringList failures() const { return events.filter(QStringLiteral("fail:")); }

  QStringList events;
  QList<RecordingFrameCounts> counts;  // one per file, as counted at its finish
};
