#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class DisplayPickerThumbnailLoader;

// One display drawn as the device it is: a laptop (with its camera housing) for a built-in
// panel, a monitor on a stand otherwise. The live thumbnail fills the screen, cut at its edges;
// before it arrives a small spinner turns, after a failed capture a display symbol shows, or the
// reason when the loader knows it. A
// selected display gets a ring and a check badge in the accent colour. Asks the loader for its
// picture when it first comes into view.
class FocusDisplayDeviceFrameView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDeviceWidth = 220;
  static constexpr int kNameGap = 10;

  FocusDisplayDeviceFrameView(quint32 displayID, bool builtIn, DisplayPickerThumbnailLoader& loader,
                              QWidget* parent = nullptr);

  void setDisplayName(const QString& name);
  void setSelected(bool selected, const QColor& accent);
  quint32 displayID() const { return m_displayID; }
  bool isBuiltIn() const { return m_builtIn; }
  QString displayName() const { return m_displayName; }
  bool isSelected() const { return m_selected; }
  // Why the card shows no picture, as the card says it; empty when nothing failed.
  QString failureNotice() const;
  // The device's outline (bezel and what stands below it) in the view's coordinates.
  QRectF deviceRect() const;
  // The screen rectangle the thumbnail fills.
  QRectF screenRect() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  void updateAccessibility();

  quint32 m_displayID;
  bool m_builtIn;
  QPointer<DisplayPickerThumbnailLoader> m_loader;
  QString m_displayName;
  bool m_selected = false;
  QColor m_accent;
  int m_spinTimer = 0;
  int m_spinStep = 0;
  bool m_requested = false;
};
