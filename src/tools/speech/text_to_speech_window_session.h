#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

class UserDefaults;

// The text-to-speech window's pinned flag, kept across windows: it starts as stored under
// "TextToSpeechWindowPinned" (pinned when nothing usable is stored) and every assignment is
// stored and announced, so the window follows it.
class TextToSpeechWindowSession : public QObject {
  Q_OBJECT
 public:
  explicit TextToSpeechWindowSession(UserDefaults& defaults, QObject* parent = nullptr);

  // The window's controller; none once it is gone.
  QPointer<QObject> controller;

  bool isWindowPinned() const { return m_pinned; }
  // Stored and announced on every assignment, also an unchanged one.
  void setWindowPinned(bool pinned);

  static QString pinnedKey() { return QStringLiteral("TextToSpeechWindowPinned"); }
  static QString frameKey() { return QStringLiteral("QuilloraTextToSpeechWindowFrame"); }
  // A stored frame worth restoring: it reads as a frame, is at least `minimum` and its inner
  // part (inset 80 on every side) meets one of `screens`' available areas.
  static std::optional<QRectF> restorableFrame(const std::optional<QString>& stored, const QSizeF& minimum,
                                               const QList<QRectF>& screens);

 signals:
  void isWindowPinnedChanged(bool pinned);

 private:
  UserDefaults& m_defaults;
  bool m_pinned = true;
};
