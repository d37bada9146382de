#include "platform/desktop/autostart_entries.h"

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/standard_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kOurEntryName = QStringLiteral("quillora.desktop");

struct EntryKeys {
  QString name;
  bool hidden = false;
};

// Only the two keys we need, from the [Desktop Entry] group; QSettings would mangle the file.
EntryKeys readEntryKeys(const QString& path) {
  EntryKeys keys;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return keys;
  bool inMainGroup = false;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      inMainGroup = line == QLatin1String("[Desktop Entry]");
      continue;
    }
    if (!inMainGroup) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed();
    if (key == QLatin1String("Name")) keys.name = value;
    else if (key == QLatin1String("Hidden")) keys.hidden = value == QLatin1String("true");
  }
  return keys;
}

// One Exec argument: always double-quoted, with the characters desktop files reserve inside
// quotes escaped, "%" doubled (field codes), then backslashes escaped once more as every
// string value's are.
QString quotedExecArgument(const QString& argument) {
  QString quoted;
  for (const QChar c : argument) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      quoted += QLatin1Char('\\');
    quoted += c;
  }
  quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
  quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

AutostartEntries::AutostartEntries(QString folder) : m_folder(std::move(folder)) {
  if (m_folder.isEmpty()) m_folder = StandardFolders::autostart();
}

QString AutostartEntries::ourEntryPath() const { return m_folder + QLatin1Char('/') + kOurEntryName; }

bool AutostartEntries::hasOurEntry() const {
  return QFileInfo(ourEntryPath()).isFile() && !readEntryKeys(ourEntryPath()).hidden;
}

QStringList AutostartEntries::otherEntriesNamed(const QString& nameFragment) const {
  QStringList found;
  const QDir dir(m_folder);
  for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
    if (info.fileName() == kOurEntryName) continue;
    const EntryKeys keys = readEntryKeys(info.absoluteFilePath());
    if (!keys.hidden && keys.name.contains(nameFragment)) found << info.absoluteFilePath();
  }
  return found;
}

std::optional<QString> AutostartEntries::entryText(const QString& program) {
  if (program.contains(QLatin1Char('\n')) || program.contains(QLatin1Char('\r'))) return std::nullopt;
  return QStringLiteral("[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=Quillora\n"
                        "Comment=Start Quillora in the system tray at log-in\n"
                        "Exec=%1\n"
                        "Icon=quillora\n"
                        "Terminal=false\n"
                        "X-GNOME-Autostart-enabled=true\n")
      .arg(quotedExecArgument(program));
}

bool AutostartEntries::writeOurEntry(const QString& program, QString* error) const {
  const std::optional<QString> text = entryText(program);
  if (!text) {
    if (error) *error = QStringLiteral("The program path holds a line break.");
    return false;
  }
  if (!QDir().mkpath(m_folder)) {
    if (error) *error = QStringLiteral("Could not create the folder %1.").arg(m_folder);
    return false;
  }
  // Refused at a device or FIFO (a user's link to /dev/null included): written through, the entry
  // would be said to start Quillora at log-in while nothing there could.
  return AtomicFile::write(ourEntryPath(), text->toUtf8(), error, {AtomicFile::NotAFile::refuse});
}

bool AutostartEntries::removeOurEntry(QString* error) const {
  QFile file(ourEntryPath());
  if (!file.exists() || file.remove()) return true;
  if (error) *error = file.errorString();
  return false;
}

QStringList AutostartEntries::removeEntries(const QStringList& paths) {
  QStringList kept;
  for (const QString& path : paths)
    if (QFile::exists(path) && !QFile::remove(path)) kept << path;
  return kept;
}
