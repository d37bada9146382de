#pragma once

#include "platform/foundation/file_chooser.h"

#include <QList>

// Records every open panel and answers with `answer` (empty: cancelled); installs itself while
// it lives.
class RecordingFileChooser final : public FileChooser {
 public:
  RecordingFileChooser() { FileChooser::install(this); }
  ~RecordingFileChooser() override { FileChooser::install(nullptr); }

  void choose(const FileChooserRequest& request, Completion completion) override {
    requests.append(request);
    if (completion) completion(answer);
  }

  QList<FileChooserRequest> requests;
  QStringList answer;
};
