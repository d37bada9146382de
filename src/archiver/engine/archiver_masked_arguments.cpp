#include "archiver/engine/archiver_masked_arguments.h"

QStringList archiverMaskedArguments(const QStringList& arguments) {
  static const QString mask = QStringLiteral("****");
  QStringList masked;
  bool namesOnly = false;
  bool maskNext = false;
  for (const QString& argument : arguments) {
    if (maskNext) {
      masked << mask;
      maskNext = false;
    } else if (namesOnly) {
      masked << argument;
    } else if (argument == QLatin1String("--")) {
      masked << argument;
      namesOnly = true;
    } else if (argument == QLatin1String("-P") || argument == QLatin1String("--password")) {
      masked << argument;
      maskNext = true;
    } else if (argument.size() > 2 && argument.startsWith(QLatin1String("-p"))) {
      masked << QStringLiteral("-p") + mask;
    } else if (argument.startsWith(QLatin1String("--password="))) {
      masked << QStringLiteral("--password=") + mask;
    } else {
      masked << argument;
    }
  }
  return masked;
}

QString archiverLoggedCommand(const QString& tool, const QStringList& arguments) {
  QStringList shown{tool};
  for (const QString& argument : archiverMaskedArguments(arguments))
    shown << (argument.contains(QLatin1Char(' ')) ? QLatin1Char('"') + argument + QLatin1Char('"') : argument);
  return shown.join(QLatin1Char(' '));
}
