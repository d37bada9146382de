#include "markup/jpeg_entropy_coding.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace JpegEntropyCoding {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back.
struct ErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

void jumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->back, 1); }
void quiet(j_common_ptr, int) {}

}  // namespace

QByteArray optimised(const QByteArray& jpeg) {
  if (jpeg.size() < 4) return {};
  jpeg_decompress_struct in{};
  jpeg_compress_struct out{};
  ErrorJump error{};
  in.err = out.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jumpBack;
  error.manager.emit_message = quiet;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Every object the jump could skip is made before it; only libjpeg's own state is torn down.
  if (setjmp(error.back)) {
    jpeg_destroy_compress(&out);
    jpeg_destroy_decompress(&in);
    std::free(buffer);
    return {};
  }
  jpeg_create_decompress(&in);
  jpeg_create_compress(&out);
  jpeg_mem_src(&in, reinterpret_cast<const unsigned char*>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()));
  // The markers an encoder wrote (APPn, COM) go along as they were.
  jpeg_save_markers(&in, JPEG_COM, 0xffff);
  for (int marker = 0; marker < 16; ++marker) jpeg_save_markers(&in, JPEG_APP0 + marker, 0xffff);
  if (jpeg_read_header(&in, TRUE) != JPEG_HEADER_OK || in.progressive_mode) {
    jpeg_destroy_compress(&out);
    jpeg_destroy_decompress(&in);
    return {};
  }
  jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&in);
  jpeg_copy_critical_parameters(&in, &out);
  out.optimize_coding = TRUE;
  // The markers are copied below: libjpeg writes no JFIF header of its own.
  out.write_JFIF_header = FALSE;
  out.write_Adobe_marker = FALSE;
  jpeg_mem_dest(&out, &buffer, &size);
  jpeg_write_coefficients(&out, coefficients);
  for (jpeg_saved_marker_ptr marker = in.marker_list; marker; marker = marker->next)
    jpeg_write_marker(&out, marker->marker, marker->data, marker->data_length);
  jpeg_finish_compress(&out);
  jpeg_finish_decompress(&in);
  QByteArray recoded;
  if (buffer && size > 0 && qsizetype(size) < jpeg.size())
    recoded = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
  jpeg_destroy_compress(&out);
  jpeg_destroy_decompress(&in);
  std::free(buffer);
  return recoded;
}

}  // namespace JpegEntropyCoding
