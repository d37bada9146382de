#include "ui/windows/views/quillora_window_pin_control.h"

#include "colour_vision/colour_vision_settings.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"

QuilloraWindowPinControl::QuilloraWindowPinControl(AppSettings& appSettings, bool isPinned, std::optional<QColor> accent,
                                                   std::function<void()> onToggle, QWidget* parent)
    : ArchiverCompactIconButton(QString(), parent),
      m_appSettings(&appSettings),
      m_isPinned(isPinned),
      m_accent(std::move(accent)),
      m_onToggle(std::move(onToggle)) {
  setObjectName(QStringLiteral("windowPinControl"));
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (m_onToggle) m_onToggle();
  });
  colorVisionChangeObserver(appSettings, this, [this] { refresh(); });
  refresh();
}

void QuilloraWindowPinControl::setPinned(bool pinned) {
  m_isPinned = pinned;
  refresh();
}

void QuilloraWindowPinControl::setPinAccent(std::optional<QColor> accent) {
  m_accent = std::move(accent);
  refresh();
}

QColor QuilloraWindowPinControl::effectiveAccent() const {
  if (m_accent) return *m_accent;
  const ColorVisionSettings vision = m_appSettings ? colorVisionSettingsFrom(*m_appSettings) : ColorVisionSettings();
  const QColor base = vision.blueYellowColorblindModeEnabled ? SystemColors::orange() : SystemColors::blue();
  return colorblindAdjustedColor(base, vision);
}

void QuilloraWindowPinControl::refresh() {
  setSystemImage(m_isPinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"));
  setProminent(m_isPinned);
  setAccent(effectiveAccent());
  setToolTip(m_isPinned ? QStringLiteral("Unpin window — use normal window stacking like other apps.")
                        : QStringLiteral("Pin window — keep this window floating above other app windows."));
  setAccessibleName(m_isPinned ? QStringLiteral("Unpin window") : QStringLiteral("Pin window"));
}
