#include "ui/kit/views/tools_section_header.h"

#include "ui/theme/views/themed_root.h"

#include <QEvent>

ToolsSectionHeader::ToolsSectionHeader(const QString& title, bool usesUppercase, double tracking, QWidget* parent)
    : ToolsLabel(usesUppercase ? title.toUpper() : title, ToolsTextStyle::caption, QFont::DemiBold, Foreground::tertiary,
                 parent),
      m_title(title),
      m_tracking(tracking) {
  setContentsMargins(4, 0, 0, 0);
  setAccessibleName(title);
  setAccessibleDescription(QStringLiteral("heading"));
  track();
}

void ToolsSectionHeader::track() {
  QFont tracked = font();
  tracked.setLetterSpacing(QFont::AbsoluteSpacing, m_tracking);
  setFont(tracked);
}

bool ToolsSectionHeader::event(QEvent* event) {
  const bool handled = ToolsLabel::event(event);
  if (event->type() == QEvent::Polish || event->type() == ThemedRoot::themeChangeEventType()) track();
  return handled;
}
