#include "guide_windows/views/screenshot_preview_edit_control.h"

#include "colour_vision/colour_vision_settings.h"
#include "guide_windows/guide_window_content_rules.h"
#include "guide_windows/guide_window_session.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"

ScreenshotPreviewEditControl::ScreenshotPreviewEditControl(GuideWindowSession& session, AppSettings& appSettings,
                                                           QWidget* parent)
    : ArchiverCompactIconButton(QString(), parent), m_session(&session), m_appSettings(&appSettings) {
  setObjectName(QStringLiteral("screenshotPreviewEditControl"));
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (m_session) m_session->setScreenshotEditing(!m_session->isScreenshotEditing());
  });
  connect(&session, &GuideWindowSession::isScreenshotEditingChanged, this, [this] { refresh(); });
  colorVisionChangeObserver(appSettings, this, [this] { refresh(); });
  refresh();
}

QColor ScreenshotPreviewEditControl::effectiveAccent() const {
  const ColorVisionSettings vision = m_appSettings ? colorVisionSettingsFrom(*m_appSettings) : ColorVisionSettings();
  const QColor base = vision.blueYellowColorblindModeEnabled ? SystemColors::orange() : SystemColors::blue();
  return colorblindAdjustedColor(base, vision);
}

void ScreenshotPreviewEditControl::refresh() {
  if (!m_session) return;
  const bool editing = m_session->isScreenshotEditing();
  setSystemImage(GuideWindowContentRules::editControlSymbol(editing));
  setProminent(editing);
  setAccent(effectiveAccent());
  const QString text = GuideWindowContentRules::editControlText(m_session->guideID(), editing);
  setToolTip(text);
  setAccessibleName(text);
}
