#pragma once

#include <QByteArray>

// Whether bytes a rewrite would carry over as they are (a text entry, a comment, a metadata
// value, a colour profile) hold a picture: a JPEG, PNG, GIF, TIFF, BMP, WebP, JPEG 2000 or HEIF
// stream anywhere in them, as they are or spelt as base64 or hexadecimal text (the way XMP
// packets, JSON and older writers keep previews), gzipped or zlib-compressed or not; compressed
// bytes that inflate to more than can be looked through count as holding one. A picture there may
// show what an edit covered, and the rewrite cannot tell, so it leaves such bytes out.
namespace EmbeddedPictureScan {

bool holdsPicture(const QByteArray& bytes);

}  // namespace EmbeddedPictureScan
