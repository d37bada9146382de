#pragma once

#include <QString>
#include <cstdint>

// What can be kept of a fragmented movie whose writing ended without its finish (a full disk,
// a killed process): the file read box by box from the start, up to the end of the last
// fragment whose sample data is complete. Whatever follows (a fragment cut off mid-write) plays
// nowhere and only makes decoders complain.
namespace FragmentedMovieSalvage {

struct Layout {
  bool readable = false;     // the file starts like a movie (a "ftyp" box, then whole boxes)
  bool fragmented = false;   // it holds at least one "moof" box
  bool hasMovieHeader = false;
  int completeFragments = 0;  // "moof" boxes followed by a whole "mdat"
  int64_t keepLength = 0;     // the end of the last whole fragment (or of the last whole box)
  int64_t fileSize = 0;
};

// Reads the top-level boxes of an open file (never moves its offset).
Layout scan(int fd);
Layout scanFile(const QString& path);

// Cuts the file behind its last whole fragment. True when nothing needed cutting or the cut was
// made and flushed; false (errno set) when the file could not be cut.
bool trimToWholeFragments(int fd, const Layout& layout);

}  // namespace FragmentedMovieSalvage
