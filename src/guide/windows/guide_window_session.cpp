#include "guide/windows/guide_window_session.h"

void GuideWindowSession::setPayload(std::optional<GuideWindowPayload> payload) {
  m_payload = std::move(payload);
  setScreenshotEditing(false);
  emit payloadChanged();
}

void GuideWindowSession::setScreenshotEditing(bool editing) {
  if (m_isScreenshotEditing == editing) return;
  m_isScreenshotEditing = editing;
  emit isScreenshotEditingChanged(editing);
}
