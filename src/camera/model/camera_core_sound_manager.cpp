#include "camera/model/camera_core_sound_manager.h"

#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/pulse_audio_sound_player.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

const QString& CameraCorePowerChanged() {
  static const QString name = QStringLiteral("CameraCorePowerChanged");
  return name;
}

namespace CameraCoreSoundManager {

QString soundName(CameraCoreSoundType type) {
  static const QHash<CameraCoreSoundType, QString> table = {
      {CameraCoreSoundType::startRecording, QStringLiteral(":/sounds/camera-start.wav")},
      {CameraCoreSoundType::stopRecording, QStringLiteral(":/sounds/camera-stop.wav")},
  };
  return table.value(type);
}

void play(CameraCoreSoundType type) {
  QFile file(soundName(type));
  if (!file.open(QIODevice::ReadOnly)) return;
  PulseAudioSoundPlayer::play(file.readAll(), 0.4, QFileInfo(file.fileName()).fileName());
}

void showError(const QString& message) {
  Scheduler::main().async([message] {
    AlertRequest request;
    request.title = QStringLiteral("CameraCore Error");
    request.message = message;
    request.style = AlertRequest::Style::warning;
    AlertPresenter::current().present(request, [](int) {});
  });
}

}  // namespace CameraCoreSoundManager
