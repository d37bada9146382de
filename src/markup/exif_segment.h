#pragma once

#include <QByteArray>
#include <QStringList>

// A JPEG's EXIF segment (its marker and length, "Exif\0\0", then a TIFF structure of directories
// and their entries), read and changed in place: offsets inside it stay where they are, what
// goes is blanked. Every read past its end reads 0.
class ExifSegment {
 public:
  // Where the TIFF structure starts, which its offsets count from.
  static constexpr qsizetype kTiff = 4 + 6;
  // Entries of the first directory that can hold a picture of their own (an XMP packet's
  // thumbnails, Photoshop's thumbnail resource), and the camera maker's note in the EXIF
  // directory, where cameras keep previews: a rewrite leaves them out and says so on its own.
  static constexpr quint16 kXmp = 0x02bc, kPhotoshop = 0x8649, kMakerNote = 0x927c;
  // The entries that link a directory to another: the EXIF, GPS and interoperability ones.
  static constexpr quint16 kExifDirectory = 0x8769, kGpsDirectory = 0x8825, kInteroperabilityDirectory = 0xa005;

  explicit ExifSegment(QByteArray segment);
  const QByteArray& bytes() const { return m_bytes; }
  bool isValid() const { return m_bytes.size() >= kTiff + 8; }

  quint32 read16(qsizetype at) const;
  quint32 read32(qsizetype at) const;
  void write16(qsizetype at, quint32 value);
  void write32(qsizetype at, quint32 value);
  // Zeros from `at` on, inside the segment.
  void blank(qint64 at, qint64 length);
  // Appends `bytes`, the segment's length said anew.
  void append(const QByteArray& bytes);

  // Directories by where they start in the segment; 0 for none.
  qsizetype firstDirectory() const;
  qsizetype nextDirectory(qsizetype directory) const;
  qsizetype linkedDirectory(qsizetype directory, quint16 tag) const;
  void setNextDirectory(qsizetype directory, qsizetype next);
  quint32 entryCount(qsizetype directory) const;
  qsizetype entry(qsizetype directory, quint32 index) const { return directory + 2 + 12 * qsizetype(index); }
  qsizetype findEntry(qsizetype directory, quint16 tag) const;
  quint16 tagOf(qsizetype entry) const { return quint16(read16(entry)); }

  // Where an entry's values are (in the entry when they fit in four bytes), how long they are,
  // and the `index`th of them as a number.
  qint64 valuesAt(qsizetype entry) const;
  qint64 valuesLength(qsizetype entry) const;
  quint32 valueCount(qsizetype entry) const { return read32(entry + 4); }
  qint64 valueOf(qsizetype entry, quint32 index) const;
  // Removes the entry, its values blanked; those after it move up one place.
  void removeEntry(qsizetype directory, qsizetype entry);

  // What the segment holds that shows a picture and that a rewrite cannot draw anew from an
  // edit: a picture its first directory or a directory it links to refers to (as only
  // thumbnails should, from the second), values of entries that hold one (XMP, Photoshop data or
  // a maker's note among them where they are not where they belong), bytes no entry refers to
  // that hold one. In words for the
  // user; empty when none.
  QStringList picturesItCannotRedraw() const;
  // The segment without those: the entries gone, their values and every byte no entry refers to
  // blanked. The second directory's thumbnail is left for the rewrite to draw anew.
  ExifSegment withoutPicturesItCannotRedraw() const;

 private:
  bool little() const { return m_bytes.size() > kTiff && m_bytes.at(kTiff) == 'I'; }

  QByteArray m_bytes;
};
