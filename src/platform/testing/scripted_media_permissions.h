#pragma once

#include "platform/desktop/media_permissions.h"

#include <functional>

// Answers the microphone question as a test sets it and keeps a request's completion until the
// test answers it; installs itself while it lives.
class ScriptedMediaPermissions final : public MediaPermissions {
 public:
  explicit ScriptedMediaPermissions(Status status) : status(status) { MediaPermissions::install(this); }
  ~ScriptedMediaPermissions() override { MediaPermissions::install(nullptr); }

  Status audioAuthorizationStatus() const override { return status; }
  void requestAudioAccess(std::function<void(bool)> completion) override {
    ++requests;
    pending = std::move(completion);
  }
  // Answers the pending request as the user would.
  void answer(bool granted) {
    auto completion = std::move(pending);
    pending = nullptr;
    status = granted ? Status::authorized : Status::denied;
    if (completion) completion(granted);
  }

  Status status;
  int requests = 0;
  std::function<void(bool)> pending;
};
