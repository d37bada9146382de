#pragma once

#include "guide/windows/guide_window_payload.h"

#include <QObject>
#include <optional>

// The state of one open guide window: its payload, and whether the screenshot it previews is
// being marked up (false again whenever the payload changes).
class GuideWindowSession : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  const std::optional<GuideWindowPayload>& payload() const { return m_payload; }
  void setPayload(std::optional<GuideWindowPayload> payload);

  bool isScreenshotEditing() const { return m_isScreenshotEditing; }
  void setScreenshotEditing(bool editing);

 signals:
  void payloadChanged();
  void isScreenshotEditingChanged(bool editing);

 private:
  std::optional<GuideWindowPayload> m_payload;
  bool m_isScreenshotEditing = false;
};
