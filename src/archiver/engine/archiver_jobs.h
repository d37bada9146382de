#pragma once

#include "archiver/archive_member_preview.h"
#include "archiver/engine/archive_format.h"
#include "archiver/engine/archiver_supported_archive.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Paths here are absolute local paths: on this system a file URL is its path.

// One archive-creation request from the archiver window.
struct ArchiverCreateJob {
  QStringList itemURLs;        // files and folders, in the user's order
  QString destinationURL;      // the archive to write, name and extension chosen by the caller
  ArchiveFormat format = ArchiveFormat::zip;
  ArchiveCompressionLevel compressionLevel = ArchiveCompressionLevel::medium;
  std::optional<QString> password;  // absent or empty: no encryption
  ZipEncryptionMethod zipEncryptionMethod = ZipEncryptionMethod::aes256;  // zip with a password only
  bool storeSymlinksAsLinks = false;  // the zip tool path only
  std::optional<QString> volumeSpec;  // 7-Zip volume size such as "100m"; absent: one file
  bool deleteAfterArchive = false;    // move the sources to the Trash after success
  bool testAfterCreate = false;

  bool operator==(const ArchiverCreateJob&) const = default;
};

// One extraction request.
struct ArchiverExtractJob {
  QString archiveURL;
  QString destinationDirectory;
  std::optional<QString> password;
  std::optional<QStringList> memberPaths;  // absent or empty: the whole archive
  bool replaceExistingFiles = false;

  bool operator==(const ArchiverExtractJob&) const = default;
};

// What inspecting an archive found.
struct ArchiverArchiveInfo {
  QString archiveURL;
  ArchiverSupportedArchive::Kind kind = ArchiverSupportedArchive::Kind::zip;
  std::optional<qint64> byteCount;
  std::optional<int> memberCount;  // absent when nothing could be listed
  QList<ArchiveMemberPreview> members;
  bool needsPassword = false;
  std::optional<QString> warningMessage;  // a truncation note or a verification warning

  bool operator==(const ArchiverArchiveInfo&) const = default;
};

// The cancel flag of one running operation, shared by the operation, its runner and the
// coordinator. Only the coordinator's cancel raises it; it is never lowered.
class ArchiverUserCancelFlag {
 public:
  void cancel() { m_cancelled.store(true, std::memory_order_release); }
  bool cancelled() const { return m_cancelled.load(std::memory_order_acquire); }

  // The cancellation query runners take: answers the flag, keeps it alive.
  static std::function<bool()> query(std::shared_ptr<ArchiverUserCancelFlag> flag) {
    return [flag = std::move(flag)] { return flag->cancelled(); };
  }

 private:
  std::atomic<bool> m_cancelled{false};
};

struct ArchiveItemSummary {
  int fileCount = 0;    // regular files
  int folderCount = 0;  // a chosen folder counts, and so does every folder inside it
  qint64 totalBytes = 0;

  bool operator==(const ArchiveItemSummary&) const = default;
};

// The item scan before an archive is created.
struct ArchiveItemScanResult {
  ArchiveItemSummary summary;
  // Byte size per path, under several path forms per file: the zip and tar progress readers
  // look up the names the tools print.
  QHash<QString, qint64> fileByteSizeMap;
};
