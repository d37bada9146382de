#pragma once

#include "history/log_manager.h"
#include "web/capture/web_capture_history_store.h"

#include <variant>

// What a guide window is opened with: a capture-history record or a saved web capture, and the
// purpose it is opened for.
struct GuideWindowPayload {
  enum class Case {
    capturePreview,
    captureRename,
    captureDelete,
    captureConvertRecording,
    captureConvertScreenshot,
    webCapturePreview,
    webCaptureRename,
    webCaptureDelete,
    webCaptureConvert,
  };

  Case kind = Case::capturePreview;
  std::variant<LogManager::LogEvent, WebCaptureHistoryStore::Entry> value;

  const LogManager::LogEvent* logEvent() const { return std::get_if<LogManager::LogEvent>(&value); }
  const WebCaptureHistoryStore::Entry* webEntry() const { return std::get_if<WebCaptureHistoryStore::Entry>(&value); }

  bool operator==(const GuideWindowPayload& other) const = default;
};
