#include "platform/foundation/standard_folders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString envFolder(const char* name, const QString& fallbackUnderHome) {
  const QString value = qEnvironmentVariable(name);
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
  return QDir(StandardFolders::home()).filePath(fallbackUnderHome);
}

QString configHome() { return envFolder("XDG_CONFIG_HOME", QStringLiteral(".config")); }

// XDG user folders from user-dirs.dirs ("XDG_PICTURES_DIR="$HOME/Pictures""), with the usual
// English fallbacks when the file or the entry is missing.
QString userDir(const char* key, const QString& fallback) {
  QFile file(QDir(configHome()).filePath(QStringLiteral("user-dirs.dirs")));
  if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    QTextStream in(&file);
    const QString prefix = QString::fromLatin1(key) + QLatin1Char('=');
    while (!in.atEnd()) {
      QString line = in.readLine().trimmed();
      if (!line.startsWith(prefix)) continue;
      QString value = line.mid(prefix.size());
      if (value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')) && value.size() >= 2)
        value = value.mid(1, value.size() - 2);
      value.replace(QStringLiteral("$HOME"), StandardFolders::home());
      if (QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    }
  }
  return QDir(StandardFolders::home()).filePath(fallback);
}

// A real folder (not a link) of this user that nobody else may enter.
bool isPrivateFolder(const QString& path) {
  struct stat st{};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

}  // namespace

namespace StandardFolders {

QString home() {
  const QString h = qEnvironmentVariable("HOME");
  return h.isEmpty() ? QDir::homePath() : QDir::cleanPath(h);
}

QString configuration() { return QDir(configHome()).filePath(QStringLiteral("quillora")); }

QString applicationSupport() { return envFolder("XDG_DATA_HOME", QStringLiteral(".local/share")); }

QString caches() {
  return QDir(envFolder("XDG_CACHE_HOME", QStringLiteral(".cache"))).filePath(QStringLiteral("quillora"));
}

QString temporary() {
  const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtimeDir.isEmpty() && QDir::isAbsolutePath(runtimeDir) && QDir(runtimeDir).exists())
    return QDir::cleanPath(runtimeDir);
  // No runtime folder: a folder only this user can enter, never a shared name in /tmp directly.
  const QString own = QDir(QDir::tempPath()).filePath(QStringLiteral("quillora-%1").arg(::getuid()));
  ::mkdir(QFile::encodeName(own).constData(), 0700);
  if (isPrivateFolder(own)) return own;
  // Someone else holds that name: a private folder under our own cache folder, made here, so
  // that lock files and sockets always have a home (and every copy of ours finds the same one).
  const QString fallback = QDir(caches()).filePath(QStringLiteral("runtime"));
  QDir().mkpath(fallback);
  ::chmod(QFile::encodeName(fallback).constData(), 0700);
  return fallback;
}

QString runtime() { return temporary(); }

QString stillsStaging() {
  const QString folder = QDir(temporary()).filePath(QStringLiteral("quillora-stills"));
  ::mkdir(QFile::encodeName(folder).constData(), 0700);
  return isPrivateFolder(folder) ? folder : temporary();
}

QString pictures() { return userDir("XDG_PICTURES_DIR", QStringLiteral("Pictures")); }
QString movies() { return userDir("XDG_VIDEOS_DIR", QStringLiteral("Videos")); }
QString desktop() { return userDir("XDG_DESKTOP_DIR", QStringLiteral("Desktop")); }
QString downloads() { return userDir("XDG_DOWNLOAD_DIR", QStringLiteral("Downloads")); }
QString documents() { return userDir("XDG_DOCUMENTS_DIR", QStringLiteral("Documents")); }
QString autostart() { return QDir(configHome()).filePath(QStringLiteral("autostart")); }

}  // namespace StandardFolders
