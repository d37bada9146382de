#pragma once

#include "platform/media/movie_writer.h"

#include <QString>

struct AVFormatContext;

// The clean-finish step of the movie writer: copies every packet of the fragmented movie at
// `source` into a new, exclusively created `staging` file as a plain movie with its header
// first, checks the copy (same tracks, same packet counts) and renames it over `source`.
// On failure the staging file is removed, `source` is untouched and `error` says why.
namespace MovieRemux {

bool finishFragmentedMovie(const QString& source, const QString& staging, MovieFileType type,
                           const MovieMetadata& metadata, QString* error);

// Muxer name and options shared by the writer and the remux.
const char* muxerName(MovieFileType type);
void applyMetadata(AVFormatContext* format, const MovieMetadata& metadata);

}  // namespace MovieRemux
