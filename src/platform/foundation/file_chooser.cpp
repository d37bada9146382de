#include "platform/foundation/file_chooser.h"

#include "platform/foundation/log.h"

#include <atomic>

namespace {

class LoggingFileChooser final : public FileChooser {
 public:
  void choose(const FileChooserRequest& request, Completion completion) override {
    qlog(QStringLiteral("⚠️ Open panel (no chooser installed): %1").arg(request.prompt));
    if (completion) completion({});
  }
};

LoggingFileChooser fallbackChooser;
std::atomic<FileChooser*> installedChooser{nullptr};

}  // namespace

FileChooser& FileChooser::current() {
  FileChooser* chooser = installedChooser.load();
  return chooser ? *chooser : fallbackChooser;
}

void FileChooser::install(FileChooser* chooser) { installedChooser.store(chooser); }
