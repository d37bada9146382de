#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
#include "history/playback/recent_capture_playback_session.h"
class ThemedSlider;
class CaptureSymbolButton;

// A plain symbol button of the players and the zoom bar.
class CaptureSymbolButton : public QWidget {
  Q_OBJECT
 public:
  CaptureSymbolButton(const QString& symbol, double pointSize, const QColor& colour, QWidget* parent = nullptr);
  void setSymbol(const QString& symbol);
  QString symbol() const { return m_symbol; }
  void setColour(const QColor& colour);
  QSize sizeHint() const override;
  void click();

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString m_symbol;
  double m_pointSize;
  QColor m_colour;
};

// The control row of a player: play or pause, a scrub slider with elapsed and total time, mute,
// and optionally a full-screen button. Everything shown comes from the session.
class RecentCapturePlaybackControls : public QWidget {
  Q_OBJECT
 public:
  RecentCapturePlaybackControls(RecentCapturePlaybackSession* session, const QColor& accentColor, bool isCompact,
                                bool showsFullscreenButton, std::function<void()> onFullscreen,
                                QWidget* parent = nullptr);

  CaptureSymbolButton* playButton() const { return m_play; }
  CaptureSymbolButton* muteButton() const { return m_mute; }
  CaptureSymbolButton* fullscreenButton() const { return m_fullscreen; }
  ThemedSlider* slider() const { return m_slider; }
  QLabel* elapsedLabel() const { return m_elapsed; }
  QLabel* totalLabel() const { return m_total; }
  double sliderUpperBound() const;

 private:
  void refresh();
  void rebuildSlider();

  QPointer<RecentCapturePlaybackSession> m_session;
  bool m_compact;
  CaptureSymbolButton* m_play;
  CaptureSymbolButton* m_mute;
  CaptureSymbolButton* m_fullscreen = nullptr;
  ThemedSlider* m_slider = nullptr;
  QLabel* m_elapsed;
  QLabel* m_total;
  class QVBoxLayout* m_sliderColumn;
  double m_sliderUpper = 0.01;
  bool m_editing = false;
};
