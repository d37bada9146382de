#include "archiver/interface/archiver_shared_helpers.h"

#include "archiver/engine/archiver_operation_error.h"
#include "archiver/interface/archiver_options.h"
#include "platform/foundation/alert_presenter.h"
#include "platform/media/named_sound_player.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

void presentArchiverFailure(const QString& message) {
  AlertRequest request;
  request.title = QStringLiteral("Archive Operation Failed");
  request.message = message;
  request.style = AlertRequest::Style::warning;
  AlertPresenter::current().present(request, [](int) {});
}

void presentArchiverWarning(const QString& message) {
  AlertRequest request;
  request.title = QStringLiteral("Extracted with a Warning");
  request.message = message;
  request.style = AlertRequest::Style::informational;
  AlertPresenter::current().present(request, [](int) {});
}

std::pair<QString, QString> archiveNameParts(const QString& fileName) {
  const QLatin1String tarGz(".tar.gz");
  if (fileName.toLower().endsWith(tarGz)) {
    const QString stem = fileName.left(fileName.size() - tarGz.size());
    return {stem.isEmpty() ? fileName : stem, QStringLiteral("tar.gz")};
  }
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot > 0 && dot < fileName.size() - 1) return {fileName.left(dot), fileName.mid(dot + 1)};
  return {fileName, QString()};
}

bool archiverOutputNameTaken(const QString& path) {
  // lstat: a dangling link still holds its name.
  struct stat info {};
  for (const QString& candidate : {path, path + QStringLiteral(".001")})
    if (::lstat(QFile::encodeName(candidate).constData(), &info) == 0) return true;
  return false;
}

QString uniqueOutputURL(const QString& path) {
  const QFileInfo info(path);
  const auto [stem, extension] = archiveNameParts(info.fileName());
  const QDir folder = info.dir();
  QString candidate = path;
  for (int number = 2; archiverOutputNameTaken(candidate); ++number) {
    QString name = stem + QLatin1Char(' ') + QString::number(number);
    if (!extension.isEmpty()) name += QLatin1Char('.') + extension;
    candidate = folder.filePath(name);
  }
  return candidate;
}

bool isArchiverCancellation(const ArchiverOperationError& error) { return error.isCancelled(); }

void playArchiverCompletionSound(const UserDefaults& defaults) {
  playArchiverCompletionSound(defaults, NamedSoundPlayer::shared());
}

void playArchiverCompletionSound(const UserDefaults& defaults, NamedSoundPlayer& player) {
  // Only a stored false turns the sound off; anything else keeps the default, on.
  if (defaults.boolValue(ArchiverOptionKeys::playSoundOnComplete) == false) return;
  player.play(defaults.stringOr(ArchiverOptionKeys::completionSoundName, kArchiverDefaultCompletionSound));
}
