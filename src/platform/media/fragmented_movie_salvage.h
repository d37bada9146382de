#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// What can be kept of a fragmented movie whose writing ended without its finish (a full disk,
// a killed process): every sample whose bytes are on disk, read from the fragments' own tables,
// up to the last complete picture, and the sound under those pictures up to their end, the
// pictures ending no later than the sound that was written behind them. A
// fragment cut off mid-write keeps the samples that made it; whatever follows plays nowhere and
// only makes decoders complain.
namespace FragmentedMovieSalvage {

// Bytes to put in place of a fragment's tables, at `offset` in the file.
struct Rewrite {
  int64_t offset = 0;
  QByteArray bytes;
};

struct Layout {
  bool readable = false;     // the file starts like a movie (a "ftyp" box, then whole boxes)
  bool fragmented = false;   // it holds at least one "moof" box
  bool hasMovieHeader = false;
  int completeFragments = 0;  // "moof" boxes followed by a whole "mdat"
  // The fragments' sample tables could be read: what is kept is counted in samples. Otherwise
  // (tables of a kind these files never hold) only whole fragments are kept.
  bool samplesKnown = false;
  bool pictureTrack = false;  // the movie has pictures (known with the samples)
  int64_t keptSamples = 0;
  int64_t keptPictures = 0;
  double keptSeconds = 0;      // the end of the kept pictures (of the sound when there are none)
  int64_t keepLength = 0;      // where the kept part ends
  std::vector<Rewrite> rewrites;  // fragments that lose samples get smaller tables
  int64_t fileSize = 0;

  // Something playable remains once the file is cut to its kept part: a movie with pictures
  // keeps at least one of them (sound alone is no recording of it).
  bool keepsSomething() const {
    if (!readable || !hasMovieHeader) return false;
    if (!samplesKnown) return completeFragments >= 1;
    return pictureTrack ? keptPictures > 0 : keptSamples > 0;
  }
};

// Reads the file's boxes and its fragments' tables (never moves the file's offset).
// `soundSourceEnded` (seconds, when above 0) is where the writer noted that the sound's source
// went away while the pictures went on: a sound track that ends there on disk does not cut the
// pictures back to its end. Sound ending before it or running on past it lags as any other.
Layout scan(int fd, double soundSourceEnded = -1);
Layout scanFile(const QString& path, double soundSourceEnded = -1);

// Cuts the file to its kept part and rewrites the tables of fragments that lose samples. True
// when nothing needed doing or it was done and flushed; false (errno set) when it could not be.
bool trimToKeptPart(int fd, const Layout& layout);

}  // namespace FragmentedMovieSalvage
