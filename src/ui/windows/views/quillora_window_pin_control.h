#pragma once

#include "ui/theme/views/archiver_compact_icon_button.h"

#include <QColor>
#include <QPointer>
#include <functional>
#include <optional>

class AppSettings;

// The small pin button of tool-window title bars and headers: "pin.fill" and prominent while
// pinned, "pin" otherwise. Without an accent of its own it is drawn in blue, or orange while the
// blue-yellow colour-vision mode is on, as the colour-vision mapping shows those colours.
class QuilloraWindowPinControl : public ArchiverCompactIconButton {
  Q_OBJECT
 public:
  QuilloraWindowPinControl(AppSettings& appSettings, bool isPinned, std::optional<QColor> accent,
                           std::function<void()> onToggle, QWidget* parent = nullptr);

  bool isPinned() const { return m_isPinned; }
  void setPinned(bool pinned);
  void setPinAccent(std::optional<QColor> accent);
  // The accent drawn now.
  QColor effectiveAccent() const;

 private:
  void refresh();

  QPointer<AppSettings> m_appSettings;
  bool m_isPinned = false;
  std::optional<QColor> m_accent;
  std::function<void()> m_onToggle;
};
