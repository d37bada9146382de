#include "markup/exif_segment.h"

#include "capture/screenshot/embedded_picture_scan.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

namespace {

// The entries that place a picture's data (a JPEG, strips, tiles), by where and how long.
constexpr std::pair<quint16, quint16> kPictureData[] = {{0x0201, 0x0202}, {0x0111, 0x0117}, {0x0144, 0x0145}};

bool placesPictureData(quint16 tag) {
  return std::any_of(std::begin(kPictureData), std::end(kPictureData),
                     [tag](const auto& pair) { return pair.first == tag || pair.second == tag; });
}

bool linksDirectory(quint16 tag) {
  return tag == ExifSegment::kExifDirectory || tag == ExifSegment::kGpsDirectory ||
         tag == ExifSegment::kInteroperabilityDirectory;
}

// What a walk over the segment's directories finds: the byte ranges something refers to, and
// the pictures a rewrite cannot draw anew.
struct Walk {
  QList<std::pair<qint64, qint64>> used;  // from, length
  bool firstDirectoryPicture = false;
  // Directories other than the first and the thumbnail's (the EXIF, GPS and interoperability
  // ones) that place a picture's data as only the thumbnail's should.
  QList<qsizetype> linkedDirectoryPictures;
  QList<std::pair<qsizetype, quint16>> pictureEntries;  // directory, tag
  bool unreferencedPicture = false;
};

Walk walked(const ExifSegment& exif) {
  Walk walk;
  walk.used.append({0, ExifSegment::kTiff + 8});
  enum class Kind { first, thumbnail, linked };
  QSet<qsizetype> seen;
  // The entries a rewrite takes out and names on its own, each where it belongs: XMP and
  // Photoshop data in the first directory, the maker's note in the EXIF directory. Anywhere else
  // they are values like any other, looked into for a picture.
  const qsizetype first = exif.firstDirectory();
  const qsizetype exifDirectory = exif.linkedDirectory(first, ExifSegment::kExifDirectory);
  const auto namedOnItsOwn = [&](qsizetype directory, quint16 tag) {
    return ((tag == ExifSegment::kXmp || tag == ExifSegment::kPhotoshop) && directory == first) ||
           (tag == ExifSegment::kMakerNote && directory == exifDirectory);
  };
  const auto placedData = [&](qsizetype directory, bool* any) {
    for (const auto& [places, lengths] : kPictureData) {
      const qsizetype at = exif.findEntry(directory, places), length = exif.findEntry(directory, lengths);
      if (!at || !length) continue;
      *any = true;
      const quint32 blocks = std::min(exif.valueCount(at), exif.valueCount(length));
      for (quint32 k = 0; k < blocks && k < 65536; ++k)
        walk.used.append({ExifSegment::kTiff + exif.valueOf(at, k), exif.valueOf(length, k)});
    }
  };
  const std::function<void(qsizetype, Kind)> visit = [&](qsizetype directory, Kind kind) {
    if (directory <= ExifSegment::kTiff || directory + 2 > exif.bytes().size() || seen.contains(directory) || seen.size() > 64)
      return;
    seen.insert(directory);
    const quint32 count = std::min<quint32>(exif.entryCount(directory), 4096);
    walk.used.append({directory, 2 + 12 * qint64(count) + 4});
    bool placesData = false;
    placedData(directory, &placesData);
    if (kind == Kind::first && placesData) walk.firstDirectoryPicture = true;
    if (kind == Kind::linked && placesData) walk.linkedDirectoryPictures.append(directory);
    for (quint32 i = 0; i < count; ++i) {
      const qsizetype entry = exif.entry(directory, i);
      const quint16 tag = exif.tagOf(entry);
      const qint64 length = exif.valuesLength(entry);
      if (length > 4) walk.used.append({exif.valuesAt(entry), length});
      if (linksDirectory(tag)) {
        visit(exif.linkedDirectory(directory, tag), Kind::linked);
        continue;
      }
      // A thumbnail is the rewrite's to draw anew, and these are left out and named on their own.
      if (kind == Kind::thumbnail || placesPictureData(tag) || namedOnItsOwn(directory, tag) || length <= 4) continue;
      if (EmbeddedPictureScan::holdsPicture(exif.bytes().mid(exif.valuesAt(entry), length)))
        walk.pictureEntries.append({directory, tag});
    }
    if (kind != Kind::linked) visit(exif.nextDirectory(directory), Kind::thumbnail);
  };
  visit(first, Kind::first);
  // What lies between what is referred to.
  std::sort(walk.used.begin(), walk.used.end());
  qint64 from = 0;
  for (const auto& [at, length] : walk.used) {
    if (at > from && EmbeddedPictureScan::holdsPicture(exif.bytes().mid(from, at - from))) walk.unreferencedPicture = true;
    from = std::max(from, at + std::max<qint64>(length, 0));
  }
  if (from < exif.bytes().size() && EmbeddedPictureScan::holdsPicture(exif.bytes().mid(from)))
    walk.unreferencedPicture = true;
  return walk;
}

}  // namespace

ExifSegment::ExifSegment(QByteArray segment) : m_bytes(std::move(segment)) {}

quint32 ExifSegment::read16(qsizetype at) const {
  if (at < 0 || at + 2 > m_bytes.size()) return 0;
  const quint8 a = quint8(m_bytes.at(at)), b = quint8(m_bytes.at(at + 1));
  return little() ? quint32(a | (b << 8)) : quint32((a << 8) | b);
}

quint32 ExifSegment::read32(qsizetype at) const {
  return little() ? (read16(at) | (read16(at + 2) << 16)) : ((read16(at) << 16) | read16(at + 2));
}

void ExifSegment::write16(qsizetype at, quint32 value) {
  if (at < 0 || at + 2 > m_bytes.size()) return;
  m_bytes[at] = char(little() ? value & 0xff : (value >> 8) & 0xff);
  m_bytes[at + 1] = char(little() ? (value >> 8) & 0xff : value & 0xff);
}

void ExifSegment::write32(qsizetype at, quint32 value) {
  write16(little() ? at : at + 2, value & 0xffff);
  write16(little() ? at + 2 : at, value >> 16);
}

void ExifSegment::blank(qint64 at, qint64 length) {
  at = std::clamp<qint64>(at, 0, m_bytes.size());
  length = std::clamp<qint64>(length, 0, m_bytes.size() - at);
  if (length > 0) m_bytes.replace(at, length, QByteArray(length, '\0'));
}

void ExifSegment::append(const QByteArray& bytes) {
  m_bytes.append(bytes);
  if (m_bytes.size() < 4) return;
  m_bytes[2] = char(((m_bytes.size() - 2) >> 8) & 0xff);
  m_bytes[3] = char((m_bytes.size() - 2) & 0xff);
}

qsizetype ExifSegment::firstDirectory() const { return isValid() ? kTiff + qsizetype(read32(kTiff + 4)) : 0; }

qsizetype ExifSegment::nextDirectory(qsizetype directory) const {
  const quint32 next = read32(entry(directory, entryCount(directory)));
  return next ? kTiff + qsizetype(next) : 0;
}

qsizetype ExifSegment::linkedDirectory(qsizetype directory, quint16 tag) const {
  const qsizetype link = findEntry(directory, tag);
  return link && read32(link + 8) ? kTiff + qsizetype(read32(link + 8)) : 0;
}

void ExifSegment::setNextDirectory(qsizetype directory, qsizetype next) {
  write32(entry(directory, entryCount(directory)), next ? quint32(next - kTiff) : 0);
}

quint32 ExifSegment::entryCount(qsizetype directory) const { return directory > 0 ? read16(directory) : 0; }

qsizetype ExifSegment::findEntry(qsizetype directory, quint16 tag) const {
  if (directory <= 0) return 0;
  for (quint32 i = 0, count = std::min<quint32>(entryCount(directory), 4096); i < count; ++i)
    if (tagOf(entry(directory, i)) == tag) return entry(directory, i);
  return 0;
}

qint64 ExifSegment::valuesLength(qsizetype entry) const {
  // Bytes a value of each type takes: BYTE, ASCII, SHORT, LONG, RATIONAL, SBYTE, UNDEFINED,
  // SSHORT, SLONG, SRATIONAL, FLOAT, DOUBLE, IFD.
  static constexpr qint64 kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
  const quint32 type = read16(entry + 2);
  return (type < std::size(kSizes) ? kSizes[type] : 0) * qint64(read32(entry + 4));
}

qint64 ExifSegment::valuesAt(qsizetype entry) const {
  return valuesLength(entry) <= 4 ? entry + 8 : kTiff + qint64(read32(entry + 8));
}

qint64 ExifSegment::valueOf(qsizetype entry, quint32 index) const {
  const qint64 at = valuesAt(entry);
  return read16(entry + 2) == 3 ? read16(at + 2 * index) : read32(at + 4 * index);
}

void ExifSegment::removeEntry(qsizetype directory, qsizetype entry) {
  if (const qint64 length = valuesLength(entry); length > 4) blank(valuesAt(entry), length);
  const quint32 count = entryCount(directory);
  // The entries after it, and the link to the next directory.
  const qsizetype end = this->entry(directory, count) + 4;
  if (count == 0 || end > m_bytes.size()) return;
  m_bytes.replace(entry, end - entry, m_bytes.mid(entry + 12, end - entry - 12) + QByteArray(12, '\0'));
  write16(directory, count - 1);
}

QStringList ExifSegment::picturesItCannotRedraw() const {
  QStringList found;
  if (!isValid()) return found;
  const Walk walk = walked(*this);
  if (walk.firstDirectoryPicture)
    found << QStringLiteral("the picture its EXIF data's first directory refers to (it cannot be redrawn from the edit)");
  if (!walk.linkedDirectoryPictures.isEmpty())
    found << QStringLiteral("the picture its EXIF data's other directories refer to (it cannot be redrawn from the edit)");
  QStringList tags;
  for (const auto& [directory, tag] : walk.pictureEntries) tags << QStringLiteral("0x%1").arg(tag, 4, 16, QLatin1Char('0'));
  tags.removeDuplicates();
  if (!tags.isEmpty())
    found << QStringLiteral("the pictures held in its EXIF entries (%1)").arg(tags.join(QStringLiteral(", ")));
  if (walk.unreferencedPicture) found << QStringLiteral("a picture stored in its EXIF data outside any entry");
  return found;
}

ExifSegment ExifSegment::withoutPicturesItCannotRedraw() const {
  ExifSegment cleared(m_bytes);
  if (!isValid()) return cleared;
  const Walk walk = walked(cleared);
  QList<qsizetype> placingPictures = walk.linkedDirectoryPictures;
  if (walk.firstDirectoryPicture) placingPictures.prepend(cleared.firstDirectory());
  for (const qsizetype directory : placingPictures)
    for (const auto& [places, lengths] : kPictureData) {
      const qsizetype at = cleared.findEntry(directory, places), length = cleared.findEntry(directory, lengths);
      if (at && length)
        for (quint32 k = 0, blocks = std::min(cleared.valueCount(at), cleared.valueCount(length));
             k < blocks && k < 65536; ++k)
          cleared.blank(kTiff + cleared.valueOf(at, k), cleared.valueOf(length, k));
      for (const quint16 tag : {places, lengths})
        if (const qsizetype entry = cleared.findEntry(directory, tag)) cleared.removeEntry(directory, entry);
    }
  for (const auto& [directory, tag] : walk.pictureEntries)
    if (const qsizetype entry = cleared.findEntry(directory, tag)) cleared.removeEntry(directory, entry);
  // Whatever nothing refers to any longer, or never did, is not carried.
  Walk left = walked(cleared);
  std::sort(left.used.begin(), left.used.end());
  qint64 from = kTiff + 8;
  for (const auto& [at, length] : left.used) {
    if (at > from) cleared.blank(from, at - from);
    from = std::max(from, at + std::max<qint64>(length, 0));
  }
  cleared.blank(from, cleared.m_bytes.size() - from);
  return cleared;
}
