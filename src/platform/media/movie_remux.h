#pragma once

#include "platform/media/movie_writer.h"

#include <QString>
#include <cstdint>
#include <vector>

struct AVFormatContext;
struct stat;

// The clean-finish step of the movie writer: copies every packet of the fragmented movie at
// `source` into a new, exclusively created `staging` file as a plain movie with its header
// first, checks the copy (same tracks, same packet counts) and puts it in the place of `source`,
// only while `source` is still the file the copy was read from (a file moved there meanwhile is
// never replaced). On failure the staging file is removed, `source` is untouched and `error`
// says why.
namespace MovieRemux {

bool finishFragmentedMovie(const QString& source, const QString& staging, MovieFileType type,
                           const MovieMetadata& metadata, QString* error);
// The same for a recording already checked and open: reads the movie from `readFd` and puts the
// copy at `source` only while `source` is still the file `expected` describes (device and inode),
// from the first look to the move.
bool finishFragmentedMovieFrom(int readFd, const struct stat& expected, const QString& source, const QString& staging,
                               MovieFileType type, const MovieMetadata& metadata, QString* error);

// Packets per stream of a movie, or an empty list when it cannot be read to its end.
std::vector<int64_t> packetCounts(const QString& path);

// Muxer name and options shared by the writer and the remux.
const char* muxerName(MovieFileType type);
void applyMetadata(AVFormatContext* format, const MovieMetadata& metadata);

}  // namespace MovieRemux
