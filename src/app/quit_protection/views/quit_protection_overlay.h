#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class AppSettings;
class NotificationHelper;
class QTimer;
class QVariantAnimation;

// The small warning card that explains a blocked quit in the middle of the screen. It takes no
// clicks (they reach the window beneath), stays out of screenshots and recordings, and goes by
// itself after the chosen duration with a short fade. Each blocked quit makes its own.
class QuitProtectionOverlay : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 400;
  static constexpr int kHeight = 120;
  static constexpr int kFadeMs = 300;

  // Shows the overlay and the "Quit Blocked" banner, unless the overlay option is off. Returns
  // the overlay shown (it deletes itself once faded out), or null.
  static QuitProtectionOverlay* show(const QString& reason);
  static QuitProtectionOverlay* show(const QString& reason, AppSettings& settings, NotificationHelper& notifications);

  QuitProtectionOverlay(const QString& reason, AppSettings& settings);

  QString reason() const { return m_reason; }
  QString title() const;
  QString dismissText() const;
  // Where the title (its symbol included), the reason and the countdown are drawn, in the
  // window's coordinates; and the card behind them.
  struct Layout {
    QRectF card, symbol, title, reason, countdown;
  };
  Layout layout() const;
  // Whether the card is drawn see-through with rounded corners and a shadow (a compositing
  // manager shows what lies beneath), else as a plain opaque card filling the window.
  bool isTranslucent() const { return m_translucent; }
  // Fades the window out and removes it.
  void dismiss();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QString m_reason;
  AppSettings& m_settings;
  QTimer* m_dismissTimer = nullptr;
  QVariantAnimation* m_fadeIn = nullptr;
  double m_contentOpacity = 0;
  bool m_dismissing = false;
  bool m_translucent = true;
};
