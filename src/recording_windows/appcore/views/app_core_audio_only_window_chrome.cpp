#include "recording_windows/appcore/views/app_core_audio_only_window_chrome.h"

#include "recording_windows/appcore/app_core_audio_only_window_session.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"

#include <QPointer>
#include <QVBoxLayout>

AppCoreAudioOnlyWindowChrome::AppCoreAudioOnlyWindowChrome(AppCoreAudioOnlyWindowSession& session, QWidget* content,
                                                           int minWidth, int minHeight, QWidget* parent)
    : QWidget(parent) {
  QuilloraImmersiveBarOptions options;
  options.title = QStringLiteral("Audio Capture");
  options.showsMinimize = true;
  options.showsZoom = true;
  options.isPinned = session.isWindowPinned();
  QPointer<AppCoreAudioOnlyWindowSession> guarded(&session);
  options.onPinToggle = [guarded] {
    if (guarded) guarded->togglePin();
  };
  m_chrome = new QuilloraImmersiveWindowChrome(options, content, nullptr, nullptr, this);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->addWidget(m_chrome);
  setMinimumSize(minWidth, minHeight);
  connect(&session, &AppCoreAudioOnlyWindowSession::isWindowPinnedChanged, this,
          [this](bool pinned) { m_chrome->titleBar()->setPinned(pinned); });
}
