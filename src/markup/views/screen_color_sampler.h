#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
namespace PortalRequest {
class Withdrawal;
}

// Picks one pixel anywhere on the screen. X11 has no system sampler, so every monitor is grabbed
// on the still-capture worker and shown frozen in a full-screen window of its own: a click picks
// the pixel under the pointer, Escape (or a failed grab) cancels. On Wayland the desktop's own
// picker (its screenshot portal's PickColor) picks instead. The completion runs exactly once,
// on the interface thread, with the opaque colour or none.
class ScreenColorSampler : public QObject {
  Q_OBJECT
 public:
  using Completion = std::function<void(std::optional<QColor>)>;
  static constexpr int kGrabTimeoutMs = 5000;
  // The user takes their time in the desktop's picker.
  static constexpr int kDesktopPickTimeoutMs = 10 * 60 * 1000;

  explicit ScreenColorSampler(QObject* parent = nullptr);
  ~ScreenColorSampler() override;

  // At most one pick at a time: a second call while one is open cancels the first.
  void begin(Completion completion);
  bool isActive() const { return bool(m_completion); }
  void cancel() { finish(std::nullopt); }

  struct Shot {
    QRect geometry;  // root pixels
    QImage image;
  };

 private:
  void show(const QList<Shot>& shots);
  void beginWithTheDesktop(quint64 generation);
  void finish(std::optional<QColor> color);

  Completion m_completion;
  quint64 m_generation = 0;
  QList<QPointer<QWidget>> m_windows;
  std::shared_ptr<PortalRequest::Withdrawal> m_withdrawal;  // the desktop's picker, while it is open
};
