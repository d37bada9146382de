#include "platform/desktop/desktop_entries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPair>
#include <QSet>
#include <QStandardPaths>

namespace {

QString dataHome() {
  const QString value = qEnvironmentVariable("XDG_DATA_HOME");
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
  const QString home = qEnvironmentVariable("HOME");
  return QDir(home.isEmpty() ? QDir::homePath() : home).filePath(QStringLiteral(".local/share"));
}

// A desktop-file id never holds a path: no separators, no leading dot, nothing empty.
bool isPlainId(const QString& id) {
  return !id.isEmpty() && !id.contains(QLatin1Char('/')) && !id.startsWith(QLatin1Char('.')) &&
         !id.contains(QLatin1Char('\0'));
}

QString withoutSuffix(const QString& name) {
  return name.endsWith(QLatin1String(".desktop")) ? name.chopped(8) : name;
}

// A string value's escapes: \s, \n, \t, \r and \\.
QString unescapedString(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value.at(i);
    if (c != QLatin1Char('\\') || i + 1 == value.size()) {
      out += c;
      continue;
    }
    const QChar next = value.at(++i);
    if (next == QLatin1Char('s')) out += QLatin1Char(' ');
    else if (next == QLatin1Char('n')) out += QLatin1Char('\n');
    else if (next == QLatin1Char('t')) out += QLatin1Char('\t');
    else if (next == QLatin1Char('r')) out += QLatin1Char('\r');
    else if (next == QLatin1Char('\\')) out += QLatin1Char('\\');
    else out += QLatin1Char('\\') + next;  // an Exec quoting escape: read with the arguments
  }
  return out;
}

// Exec='s arguments: separated by spaces, double quotes around an argument that holds spaces,
// with \", \`, \$ and \\ inside them. Each argument with whether it was quoted (field codes
// count only outside quotes). None for an unterminated quote.
std::optional<QList<QPair<QString, bool>>> execArguments(const QString& exec) {
  QList<QPair<QString, bool>> arguments;
  QString current;
  bool inArgument = false;
  bool quoted = false;
  bool inQuotes = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec.at(i);
    if (inQuotes) {
      if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
        current += exec.at(++i);
      } else if (c == QLatin1Char('"')) {
        inQuotes = false;
      } else {
        current += c;
      }
      continue;
    }
    if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
      if (inArgument) arguments.append({current, quoted});
      current.clear();
      inArgument = quoted = false;
      continue;
    }
    inArgument = true;
    if (c == QLatin1Char('"')) {
      inQuotes = quoted = true;
    } else {
      current += c;
    }
  }
  if (inQuotes) return std::nullopt;
  if (inArgument) arguments.append({current, quoted});
  return arguments;
}

std::optional<DesktopEntry> readEntry(const QString& path, const QString& id) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return DesktopEntries::parse(file.read(256 * 1024), id);
}

}  // namespace

QString DesktopEntry::displayName() const { return displayName(QLocale::system().name()); }

QString DesktopEntry::displayName(const QString& localeName) const {
  if (!localizedNames.isEmpty()) {
    // "de_DE.UTF-8@euro" → lang "de", country "DE", modifier "euro"; the encoding plays no part.
    QString locale = localeName;
    QString modifier;
    if (const qsizetype at = locale.indexOf(QLatin1Char('@')); at >= 0) {
      modifier = locale.mid(at + 1);
      locale.truncate(at);
    }
    if (const qsizetype dot = locale.indexOf(QLatin1Char('.')); dot >= 0) locale.truncate(dot);
    const qsizetype underscore = locale.indexOf(QLatin1Char('_'));
    const QString lang = underscore >= 0 ? locale.left(underscore) : locale;
    QStringList candidates;
    if (underscore >= 0 && !modifier.isEmpty()) candidates << locale + QLatin1Char('@') + modifier;
    if (underscore >= 0) candidates << locale;
    if (!modifier.isEmpty()) candidates << lang + QLatin1Char('@') + modifier;
    candidates << lang;
    for (const QString& candidate : candidates)
      if (auto found = localizedNames.constFind(candidate); found != localizedNames.constEnd()) return found.value();
  }
  return name;
}

namespace DesktopEntries {

QStringList applicationFolders() {
  QStringList folders{QDir(dataHome()).filePath(QStringLiteral("applications"))};
  QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
  if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
  for (const QString& entry : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    if (!QDir::isAbsolutePath(entry)) continue;
    const QString folder = QDir(QDir::cleanPath(entry)).filePath(QStringLiteral("applications"));
    if (!folders.contains(folder)) folders << folder;
  }
  return folders;
}

std::optional<DesktopEntry> find(const QString& id) {
  const QString plain = withoutSuffix(id);
  if (!isPlainId(plain)) return std::nullopt;
  for (const QString& folder : applicationFolders()) {
    const QString path = QDir(folder).filePath(plain + QStringLiteral(".desktop"));
    if (!QFileInfo(path).isFile()) continue;
    return readEntry(path, plain);  // the first one found decides, also when it is Hidden
  }
  return std::nullopt;
}

QList<DesktopEntry> all() {
  QList<DesktopEntry> entries;
  QSet<QString> seen;
  for (const QString& folder : applicationFolders()) {
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
      const QString id = withoutSuffix(file.fileName());
      if (seen.contains(id)) continue;
      seen.insert(id);
      if (auto entry = readEntry(file.filePath(), id)) entries << *entry;
    }
  }
  return entries;
}

std::optional<DesktopEntry> forWindowClass(const QString& windowClass, const QList<DesktopEntry>* entries) {
  if (windowClass.isEmpty()) return std::nullopt;
  if (auto entry = find(windowClass)) return entry;
  if (windowClass.toLower() != windowClass)
    if (auto entry = find(windowClass.toLower())) return entry;
  QList<DesktopEntry> loaded;
  if (!entries) {
    loaded = all();
    entries = &loaded;
  }
  for (const DesktopEntry& entry : *entries)
    if (!entry.startupWMClass.isEmpty() && entry.startupWMClass.compare(windowClass, Qt::CaseInsensitive) == 0)
      return entry;
  return std::nullopt;
}

std::optional<DesktopEntry> parse(const QByteArray& contents, const QString& id) {
  DesktopEntry entry;
  entry.id = id;
  bool inMainGroup = false;
  bool hidden = false;
  for (const QByteArray& rawLine : contents.split('\n')) {
    const QByteArray line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line.startsWith('[')) {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup) continue;
    const qsizetype equals = line.indexOf('=');
    if (equals <= 0) continue;
    const QByteArray key = line.left(equals).trimmed();
    const QString value = QString::fromUtf8(line.mid(equals + 1).trimmed());
    if (key == "Name") entry.name = value;
    else if (key.startsWith("Name[") && key.endsWith(']')) entry.localizedNames.insert(QString::fromUtf8(key.mid(5, key.size() - 6)), value);
    else if (key == "Type") entry.type = value;
    else if (key == "NoDisplay") entry.noDisplay = value == QLatin1String("true");
    else if (key == "Categories") entry.categories = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    else if (key == "StartupWMClass") entry.startupWMClass = value;
    else if (key == "Icon") entry.icon = value;
    else if (key == "Hidden") hidden = value == QLatin1String("true");
    else if (key == "Exec") entry.exec = unescapedString(value);
    else if (key == "TryExec") entry.tryExec = unescapedString(value);
    else if (key == "Terminal") entry.terminal = value == QLatin1String("true");
    else if (key == "MimeType") entry.mimeTypes = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  }
  if (hidden) return std::nullopt;
  return entry;
}

std::optional<QStringList> commandLine(const DesktopEntry& entry, const QUrl& url) {
  if (!entry.tryExec.isEmpty() && QStandardPaths::findExecutable(entry.tryExec).isEmpty()) return std::nullopt;
  const std::optional<QList<QPair<QString, bool>>> arguments = execArguments(entry.exec);
  if (!arguments || arguments->isEmpty()) return std::nullopt;
  const QString file = url.isLocalFile() ? url.toLocalFile() : url.toString();
  QStringList command;
  for (const auto& [argument, quoted] : *arguments) {
    if (quoted) {
      command << argument;
      continue;
    }
    if (argument == QLatin1String("%i")) {
      if (!entry.icon.isEmpty()) command << QStringLiteral("--icon") << entry.icon;
      continue;
    }
    QString expanded;
    for (qsizetype i = 0; i < argument.size(); ++i) {
      if (argument.at(i) != QLatin1Char('%') || i + 1 == argument.size()) {
        expanded += argument.at(i);
        continue;
      }
      const QChar code = argument.at(++i);
      if (code == QLatin1Char('f') || code == QLatin1Char('F')) expanded += file;
      else if (code == QLatin1Char('u') || code == QLatin1Char('U')) expanded += url.toString(QUrl::FullyEncoded);
      else if (code == QLatin1Char('c')) expanded += entry.displayName();
      else if (code == QLatin1Char('%')) expanded += QLatin1Char('%');
      // %k (the entry's file), %i inside an argument and the deprecated codes give nothing.
    }
    // An argument that was only a code with nothing to give is left out, not passed empty.
    if (!expanded.isEmpty() || !argument.startsWith(QLatin1Char('%'))) command << expanded;
  }
  if (command.isEmpty()) return std::nullopt;
  const QString program = QDir::isAbsolutePath(command.first()) ? command.first()
                                                                 : QStandardPaths::findExecutable(command.first());
  if (program.isEmpty() || !QFileInfo(program).isExecutable()) return std::nullopt;
  command.first() = program;
  return command;
}

}  // namespace DesktopEntries

namespace ProcessEnvironment {

QStringList variableNames(qint64 pid) {
  QStringList names;
  if (pid <= 0) return names;
  QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return names;
  const QByteArray contents = file.read(1024 * 1024);
  for (const QByteArray& variable : contents.split('\0')) {
    const qsizetype equals = variable.indexOf('=');
    if (equals > 0) names << QString::fromLocal8Bit(variable.left(equals));
  }
  return names;
}

std::optional<QString> value(qint64 pid, const QString& name) {
  if (pid <= 0 || name.isEmpty()) return std::nullopt;
  QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray prefix = name.toLocal8Bit() + '=';
  for (const QByteArray& variable : file.read(1024 * 1024).split('\0'))
    if (variable.startsWith(prefix)) return QString::fromLocal8Bit(variable.mid(prefix.size()));
  return std::nullopt;
}

}  // namespace ProcessEnvironment
