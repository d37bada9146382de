#pragma once

#include "guide_windows/guide_window_session.h"
#include "settings/store/app_settings.h"
#include "ui/theme/views/archiver_compact_icon_button.h"

#include <QPointer>


// The title-bar button of a screenshot or web-capture preview window that switches its content
// between the preview and the markup editor. It only flips the session's editing flag; the
// preview content follows the flag.
class ScreenshotPreviewEditControl : public ArchiverCompactIconButton {
  Q_OBJECT
 public:
  ScreenshotPreviewEditControl(GuideWindowSession& session, AppSettings& appSettings, QWidget* parent = nullptr);

  // Blue, or orange while the blue-yellow colour-vision mode is on, as the mapping shows them.
  QColor effectiveAccent() const;

 private:
  void refresh();

  QPointer<GuideWindowSession> m_session;
  QPointer<AppSettings> m_appSettings;
};
