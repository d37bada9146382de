#include "app/menu_bar/menu_symbol_theme.h"

#include <QIcon>
#include <QStringList>

void useQuilloraSymbolTheme() {
  const QString theme = QStringLiteral("quillora-symbols");
  const QString searchPath = QStringLiteral(":/icons");
  QStringList paths = QIcon::themeSearchPaths();
  if (!paths.contains(searchPath)) QIcon::setThemeSearchPaths(paths << searchPath);
  QIcon::setFallbackThemeName(theme);
  // Without a desktop icon theme (no desktop session, a bare window manager) nothing would be
  // looked up at all: ours becomes the theme.
  if (QIcon::themeName().isEmpty()) QIcon::setThemeName(theme);
  // Also found by file name when a desktop theme is set but lacks these names.
  const QString files = QStringLiteral(":/icons/quillora-symbols/scalable");
  QStringList fallbacks = QIcon::fallbackSearchPaths();
  if (!fallbacks.contains(files)) QIcon::setFallbackSearchPaths(fallbacks << files);
}
