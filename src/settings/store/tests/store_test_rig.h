#pragma once

#include "fixtures/settings_fixture.h"

// The settings object as created, with what creating it wrote and posted forgotten, so that a
// test sees only what its own writes do.
inline std::unique_ptr<AppSettings> createQuiet(SettingsFixture& fixture) {
  auto settings = fixture.create();
  fixture.clearPosted();
  return settings;
}
