#pragma once

#include "capture_targets/display_recording_picker_model.h"

#include <QColor>
#include <QWidget>
#include <functional>

class DisplayPickerThumbnailLoader;
class FocusDisplayDeviceFrameView;

// One card of the display picker: the display's device frame, its whole rectangle a tap target,
// its label (screen name with size) as the tooltip.
class DisplayRecordingPickerCardView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 212;

  DisplayRecordingPickerCardView(const ConnectedDisplayItem& item, bool builtIn, DisplayPickerThumbnailLoader& loader,
                                 std::function<void()> onSelect, QWidget* parent = nullptr);

  void setItem(const ConnectedDisplayItem& item, bool isSelected, const QColor& selectionAccent);
  quint32 displayID() const { return m_displayID; }
  FocusDisplayDeviceFrameView* frameView() const { return m_frame; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  quint32 m_displayID;
  FocusDisplayDeviceFrameView* m_frame;
  std::function<void()> m_onSelect;
  bool m_pressed = false;
};
