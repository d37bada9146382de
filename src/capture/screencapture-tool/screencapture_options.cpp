#include "capture/screencapture-tool/screencapture_options.h"

namespace {

std::optional<QRect> parseRectangle(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 4) return std::nullopt;
  int values[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    values[i] = parts[i].trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
  }
  if (values[2] <= 0 || values[3] <= 0) return std::nullopt;
  return QRect(values[0], values[1], values[2], values[3]);
}

std::optional<quint32> parseWindowId(const QString& text) {
  bool ok = false;
  // Window ids are printed in decimal by most tools and in hex ("0x…") by xwininfo and xprop.
  const quint32 value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toUInt(&ok, 16)
                                                                                   : text.toUInt(&ok, 10);
  if (!ok || value == 0) return std::nullopt;
  return value;
}

}  // namespace

QString ScreencaptureOptions::usage() {
  return QStringLiteral(
      "usage: quillora-screencapture [-i] [-x] [-t png|tiff] [-l windowid] [-R x,y,w,h] [-D display] file");
}

std::optional<ScreencaptureOptions> ScreencaptureOptions::parse(const QStringList& arguments, QString* error) {
  ScreencaptureOptions options;
  auto fail = [error](const QString& why) -> std::optional<ScreencaptureOptions> {
    if (error) *error = why;
    return std::nullopt;
  };
  int modes = 0;
  bool displayChosen = false;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    auto value = [&](QString* out) {
      if (i + 1 >= arguments.size()) return false;
      *out = arguments[++i];
      return true;
    };
    QString v;
    if (arg == QLatin1String("-i")) {
      options.mode = Mode::interactive;
      ++modes;
    } else if (arg == QLatin1String("-x")) {
      options.silent = true;
    } else if (arg == QLatin1String("-t")) {
      if (!value(&v)) return fail(QStringLiteral("-t needs a format"));
      v = v.toLower();
      if (v == QLatin1String("tif")) v = QStringLiteral("tiff");
      if (v != QLatin1String("png") && v != QLatin1String("tiff"))
        return fail(QStringLiteral("unsupported format: %1 (png or tiff)").arg(v));
      options.format = v;
    } else if (arg == QLatin1String("-l")) {
      if (!value(&v)) return fail(QStringLiteral("-l needs a window id"));
      const auto id = parseWindowId(v);
      if (!id) return fail(QStringLiteral("invalid window id: %1").arg(v));
      options.windowId = *id;
      options.mode = Mode::window;
      ++modes;
    } else if (arg == QLatin1String("-R")) {
      if (!value(&v)) return fail(QStringLiteral("-R needs x,y,w,h"));
      const auto rect = parseRectangle(v);
      if (!rect) return fail(QStringLiteral("invalid rectangle: %1 (x,y,w,h with w and h above 0)").arg(v));
      options.rectangle = *rect;
      options.mode = Mode::rectangle;
      ++modes;
    } else if (arg == QLatin1String("-D")) {
      if (!value(&v)) return fail(QStringLiteral("-D needs a display number"));
      bool ok = false;
      options.display = v.toInt(&ok);
      if (!ok || options.display < 1) return fail(QStringLiteral("invalid display: %1").arg(v));
      displayChosen = true;
    } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
      return fail(QStringLiteral("unknown option: %1").arg(arg));
    } else {
      if (!options.outputPath.isEmpty()) return fail(QStringLiteral("only one output file may be given"));
      options.outputPath = arg;
    }
  }
  if (modes > 1) return fail(QStringLiteral("-i, -l and -R exclude each other"));
  if (displayChosen && modes == 0) options.mode = Mode::display;
  if (displayChosen && modes > 0) return fail(QStringLiteral("-D goes without -i, -l and -R"));
  if (options.outputPath.isEmpty()) return fail(QStringLiteral("no output file given"));
  return options;
}
