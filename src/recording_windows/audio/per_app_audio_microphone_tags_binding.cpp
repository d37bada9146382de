#include "recording_windows/audio/per_app_audio_microphone_tags_binding.h"

#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"

PerAppAudioMicrophoneTagsBinding::PerAppAudioMicrophoneTagsBinding(AppSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings) {
  reload();
  connect(&settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id != SettingId::perAppAudioMicrophoneTagsPayload) return;
    const PerAppAudioMicrophoneTagsPayload before = m_payload;
    reload();
    if (m_payload != before) emit changed();
  });
}

QString PerAppAudioMicrophoneTagsBinding::unreadableKey() {
  return AppSettings::keyOf(SettingId::perAppAudioMicrophoneTagsPayload) + QStringLiteral(".unreadable");
}

void PerAppAudioMicrophoneTagsBinding::reload() {
  m_payload = PerAppAudioMicrophoneTagsPayload::decode(m_settings.perAppAudioMicrophoneTagsPayload())
                  .value_or(PerAppAudioMicrophoneTagsPayload{});
}

void PerAppAudioMicrophoneTagsBinding::setPayload(const PerAppAudioMicrophoneTagsPayload& payload) {
  if (payload == m_payload) return;
  setAsideUnreadableValue();
  m_settings.setPerAppAudioMicrophoneTagsPayload(payload.encode());
}

void PerAppAudioMicrophoneTagsBinding::edit(const std::function<void(PerAppAudioMicrophoneTagsPayload&)>& change) {
  PerAppAudioMicrophoneTagsPayload copy = m_payload;
  change(copy);
  setPayload(copy);
}

// The first save replaces whatever is stored; tags that could not be read this run would be
// gone for good, so their bytes are kept under a key of their own first.
void PerAppAudioMicrophoneTagsBinding::setAsideUnreadableValue() {
  UserDefaults& defaults = m_settings.defaults();
  const QString key = AppSettings::keyOf(SettingId::perAppAudioMicrophoneTagsPayload);
  if (!defaults.hasStoredValue(key)) return;
  const std::optional<QByteArray> stored = defaults.dataValue(key);
  if (stored && (stored->isEmpty() || PerAppAudioMicrophoneTagsPayload::decode(*stored))) return;
  const QVariant raw = defaults.object(key);
  if (defaults.object(unreadableKey()) == raw) return;
  defaults.set(unreadableKey(), raw);
  qlog(QStringLiteral("⚠️ PerAppAudioMicrophoneTagsPayload: Stored microphone tags could not be read; kept them under %1")
           .arg(unreadableKey()));
}
