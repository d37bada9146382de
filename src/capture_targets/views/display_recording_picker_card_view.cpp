#include "capture_targets/views/display_recording_picker_card_view.h"

#include "capture_targets/views/focus_display_device_frame_view.h"

#include <QMouseEvent>

DisplayRecordingPickerCardView::DisplayRecordingPickerCardView(const ConnectedDisplayItem& item, bool builtIn,
                                                               DisplayPickerThumbnailLoader& loader,
                                                               std::function<void()> onSelect, QWidget* parent)
    : QWidget(parent), m_displayID(item.displayID), m_onSelect(std::move(onSelect)) {
  setObjectName(QStringLiteral("DisplayRecordingPickerCardView"));
  setCursor(Qt::PointingHandCursor);
  m_frame = new FocusDisplayDeviceFrameView(item.displayID, builtIn, loader, this);
  setItem(item, false, QColor());
}

void DisplayRecordingPickerCardView::setItem(const ConnectedDisplayItem& item, bool isSelected, const QColor& selectionAccent) {
  setToolTip(item.defaultLabel);
  m_frame->setDisplayName(item.editableDisplayName);
  m_frame->setSelected(isSelected, selectionAccent);
}

void DisplayRecordingPickerCardView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_frame->setGeometry(rect());
}

void DisplayRecordingPickerCardView::mousePressEvent(QMouseEvent* event) {
  m_pressed = event->button() == Qt::LeftButton;
  event->accept();
}

void DisplayRecordingPickerCardView::mouseReleaseEvent(QMouseEvent* event) {
  const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  m_pressed = false;
  event->accept();
  if (tap && m_onSelect) {
    std::function<void()> select = m_onSelect;
    select();
  }
}
