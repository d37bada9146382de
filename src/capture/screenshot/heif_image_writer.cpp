#include "capture/screenshot/heif_image_writer.h"

#include "platform/foundation/pending_saves.h"

#include <QFile>

#include <libheif/heif.h>

#include <algorithm>
#include <vector>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

heif_compression_format compressionOf(HeifImageWriter::Codec codec) {
  return codec == HeifImageWriter::Codec::hevc ? heif_compression_HEVC : heif_compression_AV1;
}

bool failed(const heif_error& result, QString* error) {
  if (result.code == heif_error_Ok) return false;
  if (error) *error = QString::fromUtf8(result.message ? result.message : "libheif error");
  return true;
}

// libheif's own file writer does not look at the result of its writes: on a full disk it
// reports success for a truncated file. Ours does, and keeps the errno for the notice.
struct FileSink {
  int fd = -1;
  int errorNumber = 0;
};

heif_error writeToSink(heif_context*, const void* data, size_t size, void* userdata) {
  auto* sink = static_cast<FileSink*>(userdata);
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(sink->fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      sink->errorNumber = n < 0 ? errno : ENOSPC;
      return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "the file could not be written"};
    }
    bytes += n;
    size -= size_t(n);
  }
  return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

bool writeFile(heif_context* context, const QString& path, QString* error, int* errorNumber) {
  // An encoding that ends after the quit let go of its still makes no file: the process may be
  // gone before whoever called could take it away.
  if (PendingSaves::leavingUnfinished()) {
    if (error) *error = QStringLiteral("Quillora quit before the file was saved.");
    return false;
  }
  FileSink sink;
  sink.fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (sink.fd < 0) {
    if (errorNumber) *errorNumber = errno;
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  heif_writer writer{};
  writer.writer_api_version = 1;
  writer.write = writeToSink;
  bool ok = !failed(heif_context_write(context, &writer, &sink), error);
  if (::close(sink.fd) != 0 && ok) {
    sink.errorNumber = errno;
    ok = false;
  }
  if (!ok && errorNumber) *errorNumber = sink.errorNumber;
  if (!ok && sink.errorNumber && error) *error = QString::fromLocal8Bit(std::strerror(sink.errorNumber));
  return ok;
}

}  // namespace

namespace HeifImageWriter {

std::optional<FileFacts> factsOf(const QString& path) {
  heif_context* context = heif_context_alloc();
  heif_image_handle* primary = nullptr;
  std::optional<FileFacts> facts;
  if (heif_context_read_from_file(context, QFile::encodeName(path).constData(), nullptr).code == heif_error_Ok &&
      heif_context_get_primary_image_handle(context, &primary).code == heif_error_Ok) {
    FileFacts found;
    found.topLevelImages = heif_context_get_number_of_top_level_images(context);
    found.lumaBits = heif_image_handle_get_luma_bits_per_pixel(primary);
    const int blocks = heif_image_handle_get_number_of_metadata_blocks(primary, nullptr);
    std::vector<heif_item_id> ids(size_t(std::max(blocks, 0)));
    if (blocks > 0) heif_image_handle_get_list_of_metadata_block_IDs(primary, nullptr, ids.data(), blocks);
    for (const heif_item_id id : ids) {
      const QByteArray type = heif_image_handle_get_metadata_type(primary, id);
      const QByteArray content = heif_image_handle_get_metadata_content_type(primary, id);
      if (type == "Exif") found.exif = true;
      else if (content == "application/rdf+xml") found.xmp = true;
      else found.otherMetadata = true;
    }
    const heif_color_profile_type profile = heif_image_handle_get_color_profile_type(primary);
    found.iccProfile = profile == heif_color_profile_type_rICC || profile == heif_color_profile_type_prof;
    found.depth = heif_image_handle_has_depth_image(primary) != 0;
    found.auxiliary = heif_image_handle_get_number_of_auxiliary_images(
                          primary, LIBHEIF_AUX_IMAGE_FILTER_OMIT_ALPHA | LIBHEIF_AUX_IMAGE_FILTER_OMIT_DEPTH) > 0;
    found.thumbnails = heif_image_handle_get_number_of_thumbnails(primary) > 0;
    facts = found;
  }
  if (primary) heif_image_handle_release(primary);
  heif_context_free(context);
  return facts;
}

bool hasEncoder(Codec codec) { return heif_have_encoder_for_format(compressionOf(codec)) != 0; }

bool write(const QImage& source, const QString& path, Codec codec, double quality, QString* error, int* errorNumber) {
  if (errorNumber) *errorNumber = 0;
  if (source.isNull()) {
    if (error) *error = QStringLiteral("empty image");
    return false;
  }
  const bool alpha = source.hasAlphaChannel();
  const QImage image = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  const int width = image.width();
  const int height = image.height();

  // The encoder works in threads of its own while this one waits for it: a quit sees the save
  // advance by theirs.
  const PendingSaves::HelperThreads helpers;
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_image* picture = nullptr;
  heif_image_handle* handle = nullptr;
  bool ok = false;
  do {
    if (failed(heif_context_get_encoder_for_format(context, compressionOf(codec), &encoder), error)) break;
    const int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100.0));
    if (failed(heif_encoder_set_lossy_quality(encoder, q), error)) break;
    if (failed(heif_image_create(width, height, heif_colorspace_RGB,
                                 alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &picture),
               error))
      break;
    if (failed(heif_image_add_plane(picture, heif_channel_interleaved, width, height, 8), error)) break;
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
    if (!plane) {
      if (error) *error = QStringLiteral("libheif gave no image plane");
      break;
    }
    const int rowBytes = width * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y) std::memcpy(plane + y * stride, image.constScanLine(y), rowBytes);
    if (failed(heif_context_encode_image(context, picture, encoder, nullptr, &handle), error)) break;
    if (!writeFile(context, path, error, errorNumber)) break;
    ok = true;
  } while (false);
  if (handle) heif_image_handle_release(handle);
  if (picture) heif_image_release(picture);
  if (encoder) heif_encoder_release(encoder);
  heif_context_free(context);
  return ok;
}

}  // namespace HeifImageWriter
