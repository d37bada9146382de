#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class ProcessCancelToken;

// The outside still-image encoders (`avifenc`, `cwebp`): finding them and running one encode.
//
// Where they are looked for, in order: the folder of the running executable (where a packaged
// build installs its helpers), then each absolute folder of this process's PATH (relative
// entries are skipped so that the working directory never decides which program runs). Tests
// replace the whole list with setSearchFoldersForTesting. Nothing is cached.
//
// An encode never replaces or removes an existing file: the encoder writes a hidden staging file
// beside the output, which is then published under the output's name or, when that is taken,
// under the first free "name 2.ext". The path actually written is returned. Every run is bounded
// (kEncoderTimeoutMs) and blocks the calling thread: call from worker threads. A cancel token ends
// the encoder by its own PID; a cancelled run leaves no file and reports `cancelled`.

struct AVIFCLIError {
  enum class Kind { avifencNotFound, encodingFailed, cancelled };
  Kind kind = Kind::encodingFailed;
  QString message;  // the encoder's own message, for encodingFailed
  QString description() const;
};

struct WebPCLIError {
  enum class Kind { cwebpNotFound, encodingFailed, cancelled };
  Kind kind = Kind::encodingFailed;
  QString message;
  QString description() const;
};

namespace ImageEncoderTools {

constexpr int kEncoderTimeoutMs = 120000;

// nullopt restores the real search; an empty list finds nothing.
void setSearchFoldersForTesting(std::optional<QStringList> folders);
QStringList searchFolders();

std::optional<QString> locateExecutable(const QString& name);

// avifenc from 1.0 on takes "-q 0..100"; older ones (Debian 12 ships 0.11) only take quantizers.
// Parses "Version: X.Y.Z" of `avifenc --version`; nullopt when it cannot be read.
std::optional<int> avifencMajorVersion(const QString& executable);
// The arguments that ask an avifenc of the given major version for `quality` (kept in 0...100).
QStringList avifencQualityArguments(int quality, std::optional<int> majorVersion);

}  // namespace ImageEncoderTools

std::optional<QString> locateAvifencExecutable();
std::optional<QString> locateCwebpExecutable();

// What an encoder reads: a file by its path (a capture of the user's), or a picture we hold only
// in memory (EncoderBridgeImage), whose descriptor the encoder inherits.
struct EncoderInput {
  EncoderInput(const QString& filePath) : path(filePath) {}  // NOLINT: a path is an input
  EncoderInput(const QString& descriptorPath, int inheritedDescriptor)
      : path(descriptorPath), descriptor(inheritedDescriptor) {}
  QString path;
  int descriptor = -1;
};

// Both return the path written, or nullopt with `error` filled. The failure texts: "AVIF export
// failed. " and the last line the encoder printed on standard error, "WebP export failed. " and
// all of it (each without the tail when it printed nothing).
std::optional<QString> encodeAVIFWithAvifenc(const EncoderInput& input, const QString& output, int quality,
                                             AVIFCLIError* error = nullptr,
                                             std::shared_ptr<ProcessCancelToken> cancelToken = nullptr);
std::optional<QString> encodeWebPWithCwebp(const EncoderInput& input, const QString& output, int quality,
                                           WebPCLIError* error = nullptr,
                                           std::shared_ptr<ProcessCancelToken> cancelToken = nullptr);
