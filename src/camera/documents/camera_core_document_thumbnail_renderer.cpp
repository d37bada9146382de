#include "camera/documents/camera_core_document_thumbnail_renderer.h"

#include "platform/media/heif_decoding.h"

#include "camera/documents/camera_core_rtf_reader.h"
#include "camera/model/camera_core_overlay_file_policy.h"
#include "camera/model/camera_core_overlay_rotation.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>
#include <memory>
#include <variant>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <poppler/qt6/poppler-qt6.h>

namespace CameraCoreDocumentThumbnailRenderer {

namespace {

using Error = CameraCoreDocumentThumbnailRendererError;
using Components = CameraCoreOverlayRotation::AutoOrientComponents;

// Text documents never load what they name (Markdown images, links): only their own text is drawn.
class CameraCoreSealedTextDocument final : public QTextDocument {
 protected:
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

// Pictures a document names (Markdown images, inline HTML) stand as their names: the layout
// would otherwise read them from disk.
void replaceNamedPictures(QTextDocument& document) {
  std::vector<std::pair<int, QString>> pictures;  // position, name
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) continue;
      const QString name = fragment.charFormat().toImageFormat().name();
      for (int i = 0; i < fragment.length(); ++i) pictures.emplace_back(fragment.position() + i, name);
    }
  for (auto it = pictures.rbegin(); it != pictures.rend(); ++it) {
    QTextCursor cursor(&document);
    cursor.setPosition(it->first);
    cursor.setPosition(it->first + 1, QTextCursor::KeepAnchor);
    cursor.insertText(it->second, QTextCharFormat());
  }
}

struct DocumentRaster {
  QImage image;
  Components components;
};

Outcome documentFailure(Error error, const QString& text = {}) {
  Outcome outcome;
  outcome.error = error;
  outcome.errorDescription = text.isEmpty() ? description(error) : text;
  return outcome;
}

int exifOrientationOf(QImageIOHandler::Transformations transformation) {
  switch (int(transformation)) {
    case QImageIOHandler::TransformationMirror: return 2;
    case QImageIOHandler::TransformationRotate180: return 3;
    case QImageIOHandler::TransformationFlip: return 4;
    case QImageIOHandler::TransformationFlipAndRotate90: return 5;
    case QImageIOHandler::TransformationRotate90: return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90: return 7;
    case QImageIOHandler::TransformationRotate270: return 8;
    default: return 1;
  }
}

// A PNG of 16 bits a sample, of grey, of a palette or of fewer than 8 bits a sample: Qt reads it
// whole (at 16 bits 8 bytes a pixel, past the image reader's allocation limit for a large one; a
// 600-dpi page of grey or of a palette it does not read at all), where the 8-bit colour PNG of the
// same size is decoded straight at the size it is shown at. libpng gives its rows at 8 bits RGBA,
// one at a time, and each is averaged into the picture at the overlay's size at once: the whole
// picture is never held.
bool isPngReadRowByRow(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(26);  // signature, IHDR's length and type, width, height, depth, colour type
  if (head.size() != 26 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR") return false;
  const int depth = uchar(head[24]);
  const int colourType = uchar(head[25]);
  constexpr int kColour = 2, kColourWithAlpha = 6;
  return depth != 8 || (colourType != kColour && colourType != kColourWithAlpha);
}

struct PngReadState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  FILE* file = nullptr;
  ~PngReadState() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (file) std::fclose(file);
  }
};

void pngFailure(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// Rows of RGBA at 8 bits averaged into `size` (premultiplied, as the overlay draws it).
class RowAverager {
 public:
  RowAverager(int width, int height, QSize size)
      : m_width(width), m_height(height), m_image(size, QImage::Format_RGBA8888_Premultiplied),
        m_sums(std::size_t(size.width()) * 4), m_counts(std::size_t(size.width())), m_column(std::size_t(width)) {
    for (int x = 0; x < width; ++x) m_column[std::size_t(x)] = int(qint64(x) * size.width() / width);
  }
  bool isNull() const { return m_image.isNull(); }
  void add(int y, const uchar* row) {
    const int target = int(qint64(y) * m_image.height() / m_height);
    if (target != m_row) flush();
    m_row = target;
    for (int x = 0; x < m_width; ++x) {
      const uchar* pixel = row + 4 * x;
      const std::size_t at = std::size_t(m_column[std::size_t(x)]);
      const quint32 alpha = pixel[3];
      for (int channel = 0; channel < 3; ++channel) m_sums[4 * at + std::size_t(channel)] += pixel[channel] * alpha / 255;
      m_sums[4 * at + 3] += alpha;
      ++m_counts[at];
    }
  }
  QImage finish() {
    flush();
    return m_image;
  }

 private:
  void flush() {
    if (m_row < 0 || m_row >= m_image.height()) return;
    uchar* line = m_image.scanLine(m_row);
    for (std::size_t x = 0; x < m_counts.size(); ++x) {
      const quint32 count = std::max<quint32>(1, m_counts[x]);
      for (std::size_t channel = 0; channel < 4; ++channel) {
        line[4 * x + channel] = uchar((m_sums[4 * x + channel] + count / 2) / count);
        m_sums[4 * x + channel] = 0;
      }
      m_counts[x] = 0;
    }
    m_row = -1;
  }
  int m_width, m_height;
  QImage m_image;
  std::vector<quint64> m_sums;
  std::vector<quint32> m_counts;
  std::vector<int> m_column;
  int m_row = -1;
};

QImage decodePngRowByRow(const QString& path, double limit) {
  PngReadState state;
  state.file = std::fopen(QFile::encodeName(path).constData(), "rb");
  if (!state.file) return {};
  state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailure, pngWarning);
  if (!state.png) return {};
  state.info = png_create_info_struct(state.png);
  if (!state.info) return {};
  // The rows, the palette and the averager live outside the jump, which passes no destructor.
  std::vector<uchar> row;
  std::vector<uchar> rgba;
  std::vector<png_bytep> rows;
  std::array<uchar, 256 * 4> palette{};
  std::optional<RowAverager> averager;
  if (setjmp(png_jmpbuf(state.png))) return {};
  png_init_io(state.png, state.file);
  png_read_info(state.png, state.info);
  const int width = int(png_get_image_width(state.png, state.info));
  const int height = int(png_get_image_height(state.png, state.info));
  if (width <= 0 || height <= 0) return {};
  const bool interlaced = png_get_interlace_type(state.png, state.info) != PNG_INTERLACE_NONE;
  const bool indexed = png_get_color_type(state.png, state.info) == PNG_COLOR_TYPE_PALETTE;
  // Any colour type and depth at 8 bits RGBA (a palette looked up, fewer bits widened, 16 bits
  // scaled, not cut), no gamma applied: the values are what the file holds, as Qt reads the 8-bit
  // colour one. An interlaced picture is held whole (its seven passes each cover all of it), so it
  // is held as the file has its samples, at 8 bits (a palette's index, a grey value), and widened
  // to RGBA a row at a time: a 600-dpi grey or palette page takes a quarter of its RGBA size.
  if (interlaced && indexed) {
    png_set_packing(state.png);
    for (std::size_t i = 0; i < 256; ++i) palette[4 * i + 3] = 0xFF;
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(state.png, state.info, &entries, &count) & PNG_INFO_PLTE)
      for (int i = 0; i < std::min(count, 256); ++i) {
        palette[4 * std::size_t(i)] = entries[i].red;
        palette[4 * std::size_t(i) + 1] = entries[i].green;
        palette[4 * std::size_t(i) + 2] = entries[i].blue;
      }
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    if (png_get_tRNS(state.png, state.info, &alphas, &alphaCount, nullptr) & PNG_INFO_tRNS)
      for (int i = 0; i < std::min(alphaCount, 256); ++i) palette[4 * std::size_t(i) + 3] = alphas[i];
  } else {
    png_set_expand(state.png);
  }
  png_set_scale_16(state.png);
  if (!interlaced) {
    png_set_gray_to_rgb(state.png);
    png_set_add_alpha(state.png, 0xFF, PNG_FILLER_AFTER);
  }
  const int passes = png_set_interlace_handling(state.png);
  png_read_update_info(state.png, state.info);
  const int channels = png_get_channels(state.png, state.info);
  if (channels < 1 || channels > 4 || (indexed && interlaced && channels != 1) ||
      png_get_rowbytes(state.png, state.info) != std::size_t(width) * std::size_t(channels))
    return {};
  QSize size(width, height);
  if (std::max(width, height) > limit) size = size.scaled(int(limit), int(limit), Qt::KeepAspectRatio);
  averager.emplace(width, height, size.expandedTo(QSize(1, 1)));
  if (averager->isNull()) return {};
  if (passes > 1) {
    // Within the image reader's limit, as Qt's own read of an interlaced picture is. A header is
    // a claim: 70 bytes can name a million pixels square.
    const std::size_t rowBytes = std::size_t(width) * std::size_t(channels);
    const qint64 limitBytes = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (limitBytes > 0 && qint64(rowBytes) * qint64(height) > limitBytes) return {};
    row.resize(rowBytes * std::size_t(height));
    rows.resize(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) rows[std::size_t(y)] = row.data() + std::size_t(y) * rowBytes;
    png_read_image(state.png, rows.data());
    rgba.resize(std::size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
      const uchar* in = rows[std::size_t(y)];
      for (std::size_t x = 0; x < std::size_t(width); ++x) {
        uchar* out = rgba.data() + 4 * x;
        if (indexed) {
          std::copy_n(palette.data() + 4 * std::size_t(in[x]), 4, out);
        } else if (channels <= 2) {
          const uchar grey = in[std::size_t(channels) * x];
          out[0] = out[1] = out[2] = grey;
          out[3] = channels == 2 ? in[2 * x + 1] : uchar(0xFF);
        } else {
          std::copy_n(in + std::size_t(channels) * x, 3, out);
          out[3] = channels == 4 ? in[4 * x + 3] : uchar(0xFF);
        }
      }
      averager->add(y, rgba.data());
    }
  } else {
    row.resize(std::size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
      png_read_row(state.png, row.data(), nullptr);
      averager->add(y, row.data());
    }
  }
  return averager->finish();
}

// HEIC, which Qt here cannot read.
QImage decodeHeifFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return HeifDecoding::decode(file.readAll());
}

// A PNG is inflated and read pixel by pixel, whatever size it is shown at: one of more than
// 16,384 × 16,384 pixels is unreadable, at 8 bits as at 16, rather than decoded for minutes. A few
// bytes of header and a compressed stream of zeros can make one that large. The bound is fixed:
// the image reader's allocation limit differs between toolkit versions (128 MiB here), and a
// picture read row by row never needs that much.
bool hasMorePixelsThanAPngMayHave(const QSize& size) {
  constexpr qint64 mostPixels = qint64(16384) * 16384;
  return qint64(size.width()) * qint64(size.height()) > mostPixels;
}

std::optional<DocumentRaster> rasterizeImage(const QString& path, bool autoOrient) {
  QImageReader reader(path);
  reader.setAutoTransform(false);
  reader.setDecideFormatFromContent(true);
  // A picture larger than the overlay can show is decoded straight at the size it is shown at
  // (PNG and JPEG decode scaled), never at its full size: a 60-megapixel scan needs no 240 MB.
  const QSize full = reader.size();
  if (reader.format() == "png" && full.isValid() && hasMorePixelsThanAPngMayHave(full)) return std::nullopt;
  if (full.isValid() && std::max(full.width(), full.height()) > maxPixelDimension)
    reader.setScaledSize(full.scaled(int(maxPixelDimension), int(maxPixelDimension), Qt::KeepAspectRatio));
  QImage image = isPngReadRowByRow(path) ? decodePngRowByRow(path, maxPixelDimension) : reader.read();
  if (!image.isNull()) {
    const Components components = autoOrient
                                      ? CameraCoreOverlayRotation::components(exifOrientationOf(reader.transformation()))
                                      : Components::identity();
    return DocumentRaster{image.convertToFormat(QImage::Format_ARGB32_Premultiplied), components};
  }
  image = decodeHeifFile(path);
  if (image.isNull()) return std::nullopt;
  return DocumentRaster{image.convertToFormat(QImage::Format_ARGB32_Premultiplied), Components::identity()};
}

std::variant<DocumentRaster, Error> rasterizePdf(const QString& path, bool autoOrient) {
  const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
  if (!document || document->isLocked() || document->numPages() < 1) return Error::unreadable;
  const std::unique_ptr<Poppler::Page> page = document->page(0);
  if (!page) return Error::unreadable;
  // The page is drawn unturned; its own rotation is applied with the user's afterwards.
  int pageRotation = 0;
  switch (page->orientation()) {
    case Poppler::Page::Landscape: pageRotation = 90; break;
    case Poppler::Page::UpsideDown: pageRotation = 180; break;
    case Poppler::Page::Seascape: pageRotation = 270; break;
    default: break;
  }
  QSizeF size = page->pageSizeF();  // points, as the page is turned
  if (pageRotation == 90 || pageRotation == 270) size.transpose();
  if (!(size.width() > 0) || !(size.height() > 0)) return Error::emptyRaster;
  const double scale = std::min({maxPixelDimension / size.width(), maxPixelDimension / size.height(), 1.0});
  const int width = std::max(1, int(std::floor(size.width() * scale)));
  const int height = std::max(1, int(std::floor(size.height() * scale)));
  document->setRenderHint(Poppler::Document::Antialiasing);
  document->setRenderHint(Poppler::Document::TextAntialiasing);
  document->setPaperColor(Qt::white);
  const auto undo = Poppler::Page::Rotation(((360 - pageRotation) % 360) / 90);
  const QImage rendered = page->renderToImage(72 * scale, 72 * scale, 0, 0, width, height, undo);
  if (rendered.isNull()) return Error::emptyRaster;
  QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  painter.drawImage(0, 0, rendered);
  painter.end();
  const Components components = Components::make(autoOrient ? pageRotation : 0, false);
  return DocumentRaster{canvas, components};
}

// The overlay shows the first page of a text: about 120 lines of 300 characters at the most. Only
// the start of a long text is laid out (laying out all of a 27 MB text took many seconds).
constexpr qsizetype kTextCharacters = 64 * 1024;
constexpr qsizetype kMarkdownCharacters = 256 * 1024;  // markup hides part of what it holds
constexpr int kTextLines = 512;
constexpr qsizetype kTextBytes = 4 * kMarkdownCharacters;

// The length of the line end at `at` in a UTF-8 (or Latin-1) text, 0 where none ends there: LF,
// CR, CRLF, and U+2028, U+2029 and NEL in UTF-8, as the layout breaks lines at each of them.
qsizetype lineEndLength(const QByteArray& bytes, qsizetype at) {
  const auto byte = [&bytes](qsizetype i) { return i < bytes.size() ? uchar(bytes[i]) : 0; };
  switch (byte(at)) {
    case '\n': return 1;
    case '\r': return byte(at + 1) == '\n' ? 2 : 1;
    case 0xE2: return byte(at + 1) == 0x80 && (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9) ? 3 : 0;
    case 0xC2: return byte(at + 1) == 0x85 ? 2 : 0;
    default: return 0;
  }
}

std::variant<DocumentRaster, Outcome> rasterizeText(const QString& path, const QString& suffix,
                                                    const std::optional<QString>& contentType, bool autoOrient) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return documentFailure(Error::system, file.errorString());
  const bool rtf = suffix == QLatin1String("rtf") ||
                   (contentType && QMimeDatabase().mimeTypeForName(*contentType).inherits(QStringLiteral("text/rtf")));
  // RTF carries its text anywhere after its tables and pictures: it is read a block at a time
  // until the page is full, never whole. Other texts are read only as far as the page can show.
  std::optional<QString> rtfText;
  QByteArray bytes;
  // An RTF's lines are capped as a plain text's are: only the page's worth is laid out.
  if (rtf) rtfText = CameraCoreRtfReader::plainText(file, kTextCharacters, kTextLines);
  else bytes = file.read(kTextBytes);
  if (file.error() != QFileDevice::NoError) return documentFailure(Error::system, file.errorString());

  CameraCoreSealedTextDocument document;
  document.setDocumentMargin(0);
  document.setUndoRedoEnabled(false);
  QFont proportional = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  proportional.setPixelSize(14);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPixelSize(14);
  const auto cleaned = [autoOrient](const QString& text) {
    return autoOrient ? CameraCoreOverlayRotation::strippedBidiControls(text) : text;
  };
  bool empty = false;
  if (rtf) {
    if (!rtfText) return documentFailure(Error::unreadable);
    document.setDefaultFont(proportional);
    document.setPlainText(cleaned(*rtfText));
    empty = cleaned(*rtfText).isEmpty();
  } else {
    const bool markdown = suffix == QLatin1String("md") || suffix == QLatin1String("markdown");
    // Markdown joins the lines of a paragraph, so only plain text is cut by lines.
    const QByteArray start = markdown ? textStart(bytes, kMarkdownCharacters, 0) : textStart(bytes, kTextCharacters, kTextLines);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(start);
    if (utf8.hasError()) text = QString::fromLatin1(start);
    text = cleaned(text);
    empty = text.isEmpty();
    if (markdown) {
      document.setDefaultFont(proportional);
      // Links and images are shown as text: nothing the document names is loaded.
      document.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
      replaceNamedPictures(document);
    } else {
      document.setDefaultFont(fixed);
      document.setPlainText(text);
    }
  }
  const Components components = autoOrient ? CameraCoreOverlayRotation::autoOrientText(document) : Components::identity();
  document.setTextWidth(1872);
  const double textHeight = empty ? 0 : std::min(std::ceil(document.size().height()), 1872.0);
  const int canvasHeight = std::max(int(48 + textHeight), 64);
  QImage canvas(1920, canvasHeight, QImage::Format_ARGB32_Premultiplied);
  if (canvas.isNull()) return documentFailure(Error::emptyRaster);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.translate(24, 24);
  const QRectF clip(0, 0, 1872, textHeight);
  painter.setClipRect(clip);
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = clip;
  context.palette.setColor(QPalette::Text, Qt::black);
  document.documentLayout()->draw(&painter, context);
  painter.end();
  return DocumentRaster{canvas, components};
}

}  // namespace

QByteArray textStart(const QByteArray& bytes, qsizetype limit, int lines) {
  QByteArray start = bytes.size() > limit ? bytes.left(limit) : bytes;
  qsizetype lastLineEnd = -1;  // just past it
  int count = 0;
  for (qsizetype at = 0; at < start.size();) {
    const qsizetype length = lineEndLength(start, at);
    if (length == 0) {
      ++at;
      continue;
    }
    at += length;
    lastLineEnd = at;
    if (lines > 0 && ++count >= lines) {
      start.truncate(at);
      return start;
    }
  }
  if (start.size() == bytes.size() || lastLineEnd == start.size()) return start;
  if (lastLineEnd > 0) return start.left(lastLineEnd);
  qsizetype cut = start.size();
  while (cut > 0 && (uchar(start[cut - 1]) & 0xC0) == 0x80) --cut;  // continuation bytes
  if (cut > 0 && uchar(start[cut - 1]) >= 0xC0) --cut;                 // the lead byte they belong to
  return start.left(cut);
}

QString description(CameraCoreDocumentThumbnailRendererError error) {
  switch (error) {
    case Error::unsupportedType: return QStringLiteral("That file type is not supported for CameraCore overlays.");
    case Error::emptyRaster: return QStringLiteral("Could not create a thumbnail from the selected file.");
    case Error::unreadable:
    case Error::system: break;
  }
  return QStringLiteral("Could not read the selected file.");
}

QImage downscaled(const QImage& image, double limit) {
  const int longest = std::max(image.width(), image.height());
  if (longest <= limit) return image;
  const double factor = limit / longest;
  const int width = std::max(1, int(std::floor(image.width() * factor)));
  const int height = std::max(1, int(std::floor(image.height() * factor)));
  const QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return scaled.isNull() ? image : scaled;
}

Outcome render(const QString& path, bool autoOrient, bool userFlipHorizontal, double userRotationDegrees) {
  if (!CameraCoreOverlayFilePolicy::canUseAsOverlay(path)) return documentFailure(Error::unsupportedType);
  const QString suffix = QFileInfo(path).suffix().toLower();
  const std::optional<QString> contentType = CameraCoreOverlayFilePolicy::contentType(path);
  const QMimeType type = contentType ? QMimeDatabase().mimeTypeForName(*contentType) : QMimeType();
  const double userDegrees = CameraCoreOverlayRotation::normalizedDegrees(userRotationDegrees);

  static const QStringList imageExtensions{"png", "jpg", "jpeg", "gif", "webp", "bmp", "tiff", "tif", "heic"};
  static const QStringList textExtensions{"txt", "text", "md", "markdown", "rtf"};
  DocumentRaster raster;
  if (imageExtensions.contains(suffix) || (contentType && type.name().startsWith(QLatin1String("image/")))) {
    auto image = rasterizeImage(path, autoOrient);
    if (!image) return documentFailure(Error::unreadable);
    raster = *image;
  } else if (suffix == QLatin1String("pdf") || (contentType && type.inherits(QStringLiteral("application/pdf")))) {
    auto pdf = rasterizePdf(path, autoOrient);
    if (auto* error = std::get_if<Error>(&pdf)) return documentFailure(*error);
    raster = std::get<DocumentRaster>(pdf);
  } else if (textExtensions.contains(suffix) ||
             (contentType && (type.inherits(QStringLiteral("text/plain")) || type.inherits(QStringLiteral("text/rtf"))))) {
    auto text = rasterizeText(path, suffix, contentType, autoOrient);
    if (auto* failure = std::get_if<Outcome>(&text)) return *failure;
    raster = std::get<DocumentRaster>(text);
  } else {
    return documentFailure(Error::unsupportedType);
  }

  Result result;
  result.appliedAutoDegrees = raster.components.degrees;
  result.appliedAutoFlipHorizontal = raster.components.flipHorizontal;
  result.appliedUserFlipHorizontal = userFlipHorizontal;
  result.appliedFlipHorizontal =
      CameraCoreOverlayRotation::effectiveFlip(userFlipHorizontal, raster.components.flipHorizontal);
  result.appliedEffectiveDegrees = CameraCoreOverlayRotation::combinedDegrees(raster.components.degrees, userDegrees);
  const QImage turned = CameraCoreOverlayRotation::transformed(raster.image, userFlipHorizontal,
                                                               raster.components.flipHorizontal,
                                                               result.appliedEffectiveDegrees);
  result.image = downscaled(turned, maxPixelDimension);
  result.pixelSize = QSizeF(result.image.size());
  Outcome outcome;
  outcome.result = std::move(result);
  return outcome;
}

}  // namespace CameraCoreDocumentThumbnailRenderer
