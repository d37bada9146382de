#include "guide_windows/guide_window_content_rules.h"

namespace GuideWindowContentRules {

ContentGroup contentGroup(GuideWindowID id) {
  const int position = int(id);
  if (position <= int(GuideWindowID::quilloraFeatures)) return ContentGroup::guides;
  if (position <= int(GuideWindowID::runningLaunchers)) return ContentGroup::audioQuickSetupLaunchers;
  if (position <= int(GuideWindowID::windowCaptureExclusionRemove)) return ContentGroup::appearanceBrowserExclusions;
  if (position <= int(GuideWindowID::webCaptureConvert)) return ContentGroup::payloadWindows;
  if (position <= int(GuideWindowID::magnifierControls)) return ContentGroup::pickerUninstallMagnifier;
  return ContentGroup::navigationDiagrams;
}

ContentPlacement contentPlacement(GuideWindowID id) {
  switch (id) {
    case GuideWindowID::batchCaptureHistoryPicker:
    // The trash prompts scroll their details themselves and keep their answers in view.
    case GuideWindowID::captureDelete:
    case GuideWindowID::webCaptureDelete: return ContentPlacement::filling;
    case GuideWindowID::quilloraFeatures: return ContentPlacement::leadingUnscrolled;
    default: return ContentPlacement::scrolled;
  }
}

QString chromeTitle(GuideWindowID id, const std::optional<GuideWindowPayload>& payload) {
  if (payload) {
    if (id == GuideWindowID::diagnosticsExport && payload->kind == GuideWindowPayload::Case::diagnostics)
      if (const auto* diagnostics = payload->diagnosticsText()) return diagnostics->title;
    if (id == GuideWindowID::capturePreview && payload->kind == GuideWindowPayload::Case::capturePreview)
      if (const auto* event = payload->logEvent())
        return event->type == LogManager::EventType::recording ? QStringLiteral("Recording preview")
                                                               : QStringLiteral("Screenshot preview");
  }
  return GuideWindowIDs::title(id);
}

bool showsScreenshotEditControl(GuideWindowID id, const std::optional<GuideWindowPayload>& payload) {
  if (id == GuideWindowID::webCapturePreview) return true;
  if (id != GuideWindowID::capturePreview || !payload || payload->kind != GuideWindowPayload::Case::capturePreview)
    return false;
  const auto* event = payload->logEvent();
  return event && event->type == LogManager::EventType::screenshot;
}

std::optional<GuideWindowPayload::Case> requiredPayloadCase(GuideWindowID id) {
  using C = GuideWindowPayload::Case;
  switch (id) {
    case GuideWindowID::diagnosticsExport: return C::diagnostics;
    case GuideWindowID::capturePreview: return C::capturePreview;
    case GuideWindowID::captureRename: return C::captureRename;
    case GuideWindowID::captureDelete: return C::captureDelete;
    case GuideWindowID::captureConvertRecording: return C::captureConvertRecording;
    case GuideWindowID::captureConvertScreenshot: return C::captureConvertScreenshot;
    case GuideWindowID::webCapturePreview: return C::webCapturePreview;
    case GuideWindowID::webCaptureRename: return C::webCaptureRename;
    case GuideWindowID::webCaptureDelete: return C::webCaptureDelete;
    case GuideWindowID::webCaptureConvert: return C::webCaptureConvert;
    default: return std::nullopt;
  }
}

bool hasContentPayload(GuideWindowID id, const std::optional<GuideWindowPayload>& payload) {
  const auto needed = requiredPayloadCase(id);
  return !needed || (payload && payload->kind == *needed);
}

QString missingPayloadText(GuideWindowID id) {
  switch (id) {
    case GuideWindowID::diagnosticsExport: return QStringLiteral("Diagnostics Export");
    case GuideWindowID::capturePreview: return QStringLiteral("Capture Preview");
    case GuideWindowID::captureRename: return QStringLiteral("Capture Rename");
    case GuideWindowID::captureDelete: return QStringLiteral("Capture Delete");
    case GuideWindowID::captureConvertRecording: return QStringLiteral("Capture Convert Recording");
    case GuideWindowID::captureConvertScreenshot: return QStringLiteral("Capture Convert Screenshot");
    case GuideWindowID::webCapturePreview: return QStringLiteral("Web Capture Preview");
    case GuideWindowID::webCaptureRename: return QStringLiteral("Web Capture Rename");
    case GuideWindowID::webCaptureDelete: return QStringLiteral("Web Capture Delete");
    case GuideWindowID::webCaptureConvert: return QStringLiteral("Web Capture Convert");
    default: return {};
  }
}

QString editControlSymbol(bool editing) {
  return editing ? QStringLiteral("pencil.tip.crop.circle.fill") : QStringLiteral("pencil.tip.crop.circle");
}

QString editControlText(GuideWindowID id, bool editing) {
  const bool web = id == GuideWindowID::webCapturePreview;
  if (editing) return web ? QStringLiteral("Exit web capture editor") : QStringLiteral("Exit screenshot editor");
  return web ? QStringLiteral("Edit web capture") : QStringLiteral("Edit screenshot");
}

}  // namespace GuideWindowContentRules
