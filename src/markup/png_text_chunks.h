#pragma once

#include <QByteArray>
#include <QImage>
#include <QStringList>

// A PNG's text chunks (tEXt, zTXt, iTXt) as a rewrite of the file carries them. They are the
// user's words and go back as they were, except what shows the picture before the edit: an XMP
// packet's thumbnails are drawn anew from the edit at their own size, and the raw profiles older
// writers store as text (EXIF, IPTC, Photoshop data, with the previews these may hold), any other
// text that holds a picture (a preview in base64, however it is named) and any that cannot be
// read to tell are left out, which the save's question names.
namespace PngTextChunks {

// The text chunks of `png`, whole, in order.
QByteArray of(const QByteArray& png);

// `chunks` (as of() gives them) as a rewrite showing `edited` carries them.
QByteArray keptFor(const QByteArray& chunks, const QImage& edited);

// What keptFor leaves out of `chunks`, in words for the user.
QStringList droppedFrom(const QByteArray& chunks);

// `png` with `chunks` in place of any text chunk it has, just before its end; unchanged when it
// is not a whole PNG.
QByteArray withText(const QByteArray& png, const QByteArray& chunks);

// A whole chunk of `type` holding `data`: its length, type, data and CRC.
QByteArray chunk(const QByteArray& type, const QByteArray& data);

}  // namespace PngTextChunks
