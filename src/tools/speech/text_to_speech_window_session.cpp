#include "tools/speech/text_to_speech_window_session.h"

#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"

TextToSpeechWindowSession::TextToSpeechWindowSession(UserDefaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_pinned(defaults.boolOr(pinnedKey(), true)) {}

void TextToSpeechWindowSession::setWindowPinned(bool pinned) {
  m_pinned = pinned;
  m_defaults.set(pinnedKey(), pinned);
  emit isWindowPinnedChanged(pinned);
}

std::optional<QRectF> TextToSpeechWindowSession::restorableFrame(const std::optional<QString>& stored,
                                                                 const QSizeF& minimum, const QList<QRectF>& screens) {
  if (!stored) return std::nullopt;
  const std::optional<QRectF> frame = WindowFrameString::decode(*stored);
  if (!frame || frame->width() < minimum.width() || frame->height() < minimum.height()) return std::nullopt;
  if (!isFrameVisibleOnAnyScreen(*frame, screens)) return std::nullopt;
  return frame;
}
