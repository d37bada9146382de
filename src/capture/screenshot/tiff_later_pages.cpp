#include "capture/screenshot/tiff_later_pages.h"

#include "capture/screenshot/tiff_file.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

#include <sys/stat.h>

namespace TiffLaterPages {
namespace {

// The file as it is now: a save's question and its writing look at the same bytes when nothing
// changed it between.
QByteArray identityOf(const QString& path) {
  struct stat st{};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino)) + ':' +
         QByteArray::number(qint64(st.st_size)) + ':' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
         QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ':' + QByteArray::number(qint64(st.st_ctim.tv_nsec));
}

struct Remembered {
  QMutex lock;
  QByteArray identity;
  std::vector<Page> pages;
};
Remembered& remembered() {
  static Remembered kept;
  return kept;
}

// "page 2", "pages 2 and 3", "pages 2, 3 and 5", counted from 1.
QString pagesNamed(const QList<int>& pages) {
  QStringList numbers;
  for (const int page : pages) numbers << QString::number(page + 1);
  if (numbers.size() == 1) return QStringLiteral("page ") + numbers.first();
  const QString last = numbers.takeLast();
  return QStringLiteral("pages %1 and %2").arg(numbers.join(QStringLiteral(", ")), last);
}

// Page `index` of the TIFF at `path`, judged against its first page `first` (as shown); read
// through a handle of its own, so that pages are judged side by side.
Page judgedPage(const QString& path, int index, const QImage& first) {
  Page page;
  const TiffFile::Handle tiff = TiffFile::open(path, "r");
  TIFF* t = tiff.get();
  if (!t || !TIFFSetDirectory(t, tdir_t(index))) {
    page.fate = Page::Fate::dropped;
    page.unreadable = true;
    return page;
  }
  if (index > 0) {
    const QImage shown = TiffFile::pageImage(path, index);
    if (shown.isNull() || first.isNull()) {
      // What cannot be looked at cannot be shown to be another picture.
      page.fate = Page::Fate::dropped;
      page.unreadable = true;
      return page;
    }
    page.match = PageLikeness::closestMatch(shown, first);
    uint16_t scheme = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &scheme);
    if (PageLikeness::showsThePicture(page.match)) {
      // One in colours of its own has no way of being drawn anew in them.
      const bool smaller = qint64(shown.width()) * shown.height() < qint64(first.width()) * first.height();
      page.fate = smaller && !page.match.recoloured ? Page::Fate::redrawn : Page::Fate::dropped;
    } else if (!copiesAsStored(scheme)) {
      page.fate = Page::Fate::storedAnew;
    }
    if (page.fate == Page::Fate::dropped) return page;
  }
  for (const ttag_t tag : TiffFile::kTextTags)
    if (TiffFile::textHoldsPicture(t, tag)) page.wordsHoldingPictures << TiffFile::tagName(t, tag);
  uint32_t size = 0;
  void* profile = nullptr;
  page.profileHoldsPicture =
      index > 0 && TIFFGetField(t, TIFFTAG_ICCPROFILE, &size, &profile) == 1 && profile &&
      EmbeddedPictureScan::holdsPicture(QByteArray::fromRawData(static_cast<const char*>(profile), qsizetype(size)));
  if (index > 0 && page.fate == Page::Fate::kept) {
    // Besides what the first page's rewrite accounts for, a copy carries what its colours need.
    static const std::vector<ttag_t> kCarried = [] {
      std::vector<ttag_t> tags = TiffFile::tagsAccountedFor();
      tags.insert(tags.end(), {TIFFTAG_YCBCRCOEFFICIENTS, TIFFTAG_REFERENCEBLACKWHITE, TIFFTAG_DOTRANGE, TIFFTAG_INKSET,
                               TIFFTAG_HALFTONEHINTS, TIFFTAG_XPOSITION, TIFFTAG_YPOSITION, TIFFTAG_TRANSFERFUNCTION});
      return tags;
    }();
    page.otherTags = TiffFile::otherTags(t, kCarried);
    // Kept apart by libtiff, so not among those listed, and not carried either.
    char* inks = nullptr;
    if (TIFFGetField(t, TIFFTAG_INKNAMES, &inks) == 1 && inks) page.otherTags << TiffFile::tagName(t, TIFFTAG_INKNAMES);
    uint16_t count = 0;
    uint64_t* offsets = nullptr;
    page.subImages = TIFFGetField(t, TIFFTAG_SUBIFD, &count, &offsets) == 1 && count > 0;
  }
  return page;
}

std::vector<Page> judged(const QString& path) {
  int count = 0;
  {
    const TiffFile::Handle tiff = TiffFile::open(path, "r");
    if (!tiff) return {};
    count = int(TIFFNumberOfDirectories(tiff.get()));
  }
  std::vector<Page> pages(static_cast<size_t>(count));
  const QImage first = count > 1 ? TiffFile::pageImage(path, 0) : QImage();
  pages[0] = judgedPage(path, 0, first);
  // A few pages at a time (each a full page in memory), on a pool of its own: the caller is a
  // worker of the shared pool already, which must not wait for itself.
  QThreadPool pool;
  pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
  for (int index = 1; index < count; ++index)
    pool.start([&pages, &path, &first, index] { pages[size_t(index)] = judgedPage(path, index, first); });
  pool.waitForDone();
  return pages;
}

}  // namespace

bool copiesAsStored(quint16 scheme) {
  switch (scheme) {
    case COMPRESSION_NONE:
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_LZW:
    case COMPRESSION_JPEG:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_LZMA:
    case COMPRESSION_ZSTD:
    case COMPRESSION_WEBP:
      return TIFFIsCODECConfigured(scheme);
    default:
      // Old-style JPEG, and schemes whose own tags this does not know (LERC's parameters, ...).
      return false;
  }
}

std::vector<Page> of(const QString& path) {
  const QByteArray identity = identityOf(path);
  Remembered& last = remembered();
  {
    const QMutexLocker locked(&last.lock);
    if (!identity.isEmpty() && identity == last.identity) return last.pages;
  }
  std::vector<Page> pages = judged(path);
  // Judged from a file that changed meanwhile: not remembered for the one it is now.
  if (identity.isEmpty() || identityOf(path) != identity) return pages;
  const QMutexLocker locked(&last.lock);
  last.identity = identity;
  last.pages = pages;
  return pages;
}

QStringList lossesOf(const std::vector<Page>& pages) {
  QList<int> showing, unreadable, storedAnew, profiles, reduced;
  QList<std::pair<int, QStringList>> others;
  QStringList lost;
  for (size_t index = 0; index < pages.size(); ++index) {
    const Page& page = pages[index];
    const int number = int(index);
    if (page.fate == Page::Fate::dropped) (page.unreadable ? unreadable : showing) << number;
    if (page.fate == Page::Fate::storedAnew) storedAnew << number;
    if (page.profileHoldsPicture) profiles << number;
    if (page.subImages) reduced << number;
    if (!page.otherTags.isEmpty()) others.append({number, page.otherTags});
    for (const QString& words : page.wordsHoldingPictures)
      lost << (index == 0 ? QStringLiteral("its \u201c%1\u201d text (it holds a picture)").arg(words)
                          : QStringLiteral("the \u201c%1\u201d text of its page %2 (it holds a picture)").arg(words).arg(number + 1));
  }
  if (!showing.isEmpty())
    lost << QStringLiteral("its %1 (%2 the picture before the edit)")
                .arg(pagesNamed(showing), showing.size() == 1 ? QStringLiteral("it shows") : QStringLiteral("they show"));
  if (!unreadable.isEmpty())
    lost << QStringLiteral("its %1 (%2 be read to be told apart from the picture)")
                .arg(pagesNamed(unreadable), unreadable.size() == 1 ? QStringLiteral("it cannot") : QStringLiteral("they cannot"));
  if (!storedAnew.isEmpty())
    lost << QStringLiteral("how its %1 %2 compressed (stored anew from the pixels)")
                .arg(pagesNamed(storedAnew), storedAnew.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
  if (!profiles.isEmpty()) lost << QStringLiteral("the colour profile of its %1 (it holds a picture)").arg(pagesNamed(profiles));
  if (!reduced.isEmpty()) lost << QStringLiteral("the reduced-resolution copies kept with its %1").arg(pagesNamed(reduced));
  for (const auto& [page, tags] : others)
    lost << QStringLiteral("the other tags of its page %1 (%2)").arg(page + 1).arg(tags.join(QStringLiteral(", ")));
  return lost;
}

}  // namespace TiffLaterPages
