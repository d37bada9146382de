#pragma once

#include "history/log_manager.h"
#include "history/web_capture_history_store.h"

#include <QString>
#include <QStringList>
#include <variant>

// The diagnostics text a diagnostics window shows, under its own title.
struct GuideWindowDiagnostics {
  QString title;
  QString text;
  bool operator==(const GuideWindowDiagnostics&) const = default;
};

// What a guide window is opened on: diagnostics text, a capture-history record or a saved web
// capture with the purpose it is opened for, or the entries of an exclusion list. Held by value.
// Two payloads are equal only when their cases and their values are.
struct GuideWindowPayload {
  enum class Case {
    diagnostics,
    capturePreview,
    captureRename,
    captureDelete,
    captureConvertRecording,
    captureConvertScreenshot,
    webCapturePreview,
    webCaptureRename,
    webCaptureDelete,
    webCaptureConvert,
    recordingExclusionRemove,
    windowCaptureExclusionRemove,
  };

  Case kind = Case::capturePreview;
  std::variant<LogManager::LogEvent, WebCaptureHistoryStore::Entry, GuideWindowDiagnostics, QStringList> value;

  static GuideWindowPayload diagnostics(const QString& title, const QString& text) {
    return {Case::diagnostics, GuideWindowDiagnostics{title, text}};
  }
  static GuideWindowPayload exclusionList(Case listCase, const QStringList& entries) { return {listCase, entries}; }

  const LogManager::LogEvent* logEvent() const { return std::get_if<LogManager::LogEvent>(&value); }
  const WebCaptureHistoryStore::Entry* webEntry() const { return std::get_if<WebCaptureHistoryStore::Entry>(&value); }
  const GuideWindowDiagnostics* diagnosticsText() const { return std::get_if<GuideWindowDiagnostics>(&value); }
  const QStringList* entries() const { return std::get_if<QStringList>(&value); }

  bool operator==(const GuideWindowPayload& other) const = default;
};
