#pragma once

#include "capture/screenshot/page_likeness.h"

#include <QString>
#include <QStringList>

#include <vector>

// What a rewrite of a TIFF's first page (an edit, a redaction among it) does with each page
// after it. A page is kept as it was only when it is shown to be another picture than the first
// (see PageLikeness); one that is the first page made smaller is drawn anew from the edit, the
// way it was made; any other that shows the first page (the same size or larger, inverted, in
// black and white) or cannot be read to tell goes. A kept page whose compression cannot be
// copied as it was stored is written anew from its pixels.
namespace TiffLaterPages {

struct Page {
  enum class Fate { kept, redrawn, dropped, storedAnew };
  Fate fate = Fate::kept;
  bool unreadable = false;        // dropped: it could not be read to be compared
  PageLikeness::Match match;      // how it comes closest to showing the first page
  bool profileHoldsPicture = false;  // its colour profile holds a picture: left out
  QStringList wordsHoldingPictures;  // its text tags (by name) that hold a picture: left out
  // Kept: its tags a copy does not carry (another program's own), by name, and whether it holds
  // reduced copies of itself (SubIFDs), which are not carried either.
  QStringList otherTags;
  bool subImages = false;
};

// Each page of the TIFF at `path`, the first (always rewritten) included as a kept page; empty
// when libtiff cannot read it. Remembered for the file as it is, so that a save asking first
// and then writing judges its pages once.
std::vector<Page> of(const QString& path);

// What a rewrite of the first page loses of the pages after it, in words for the user.
QStringList lossesOf(const std::vector<Page>& pages);

// Whether a page of this compression is copied as stored, its data untouched: one this libtiff
// decodes and of which every tag it needs is known.
bool copiesAsStored(quint16 scheme);

}  // namespace TiffLaterPages
