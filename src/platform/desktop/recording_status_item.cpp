#include "platform/desktop/recording_status_item.h"

#include <QMenu>

void RecordingStatusItem::closeMenu() {
  ++closeMenuCount;
  if (m_menu && m_menu->isVisible()) m_menu->close();
}
