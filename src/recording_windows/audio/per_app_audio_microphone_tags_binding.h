#pragma once

#include "recording_windows/audio/per_app_audio_microphone_tags_payload.h"

#include <QObject>
#include <functional>

class AppSettings;

// The microphone tags as the settings store holds them (the bytes of
// "Quillora.AppCore.PerAppAudio.MicrophoneTags.v1"), read and written as a payload. Views edit a
// copy and write it back in one step; an equal payload writes nothing. Main thread.
class PerAppAudioMicrophoneTagsBinding : public QObject {
  Q_OBJECT
 public:
  explicit PerAppAudioMicrophoneTagsBinding(AppSettings& settings, QObject* parent = nullptr);

  // What is stored, pruned; empty when nothing is stored or it cannot be read.
  PerAppAudioMicrophoneTagsPayload payload() const { return m_payload; }
  void setPayload(const PerAppAudioMicrophoneTagsPayload& payload);
  // Applies `change` to a copy and writes the copy back.
  void edit(const std::function<void(PerAppAudioMicrophoneTagsPayload&)>& change);

  // Where an unreadable stored value is kept before the first save replaces it.
  static QString unreadableKey();

 signals:
  void changed();

 private:
  void reload();
  void setAsideUnreadableValue();

  AppSettings& m_settings;
  PerAppAudioMicrophoneTagsPayload m_payload;
};
