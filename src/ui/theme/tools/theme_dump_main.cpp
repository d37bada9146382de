// theme-dump: prints a theme's definition and semantic colours as JSON.
//
//   theme-dump <theme> <light|dark>     one theme to stdout
//   theme-dump --all <folder>           every theme and scheme as <theme>-<scheme>.json
//
// System colours come from the application palette, so run it on the platform the goldens were
// made on (offscreen in the tests).
#include "ui/theme/theme_dump.h"

#include <QFile>
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

namespace {

int usage() {
  std::fputs("usage: theme-dump <theme> <light|dark> | theme-dump --all <folder>\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() != 2) return usage();
  if (args[0] == QLatin1String("--all")) {
    QDir folder(args[1]);
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
      std::fprintf(stderr, "theme-dump: cannot create %s\n", qPrintable(args[1]));
      return 1;
    }
    for (QuilloraUITheme theme : QuilloraUIThemes::allCases())
      for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QFile file(folder.filePath(ThemeDump::fileName(theme, scheme)));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(ThemeDump::toText(theme, scheme)) < 0) {
          std::fprintf(stderr, "theme-dump: cannot write %s\n", qPrintable(file.fileName()));
          return 1;
        }
      }
    return 0;
  }
  const auto theme = QuilloraUIThemes::fromRawValue(args[0]);
  if (!theme) {
    std::fprintf(stderr, "theme-dump: unknown theme \"%s\"\n", qPrintable(args[0]));
    return 2;
  }
  if (args[1] != QLatin1String("light") && args[1] != QLatin1String("dark")) return usage();
  const ColorScheme scheme = args[1] == QLatin1String("dark") ? ColorScheme::dark : ColorScheme::light;
  const QByteArray text = ThemeDump::toText(*theme, scheme);
  std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
  return 0;
}
