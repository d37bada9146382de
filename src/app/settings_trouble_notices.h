#pragma once

#include "platform/foundation/user_defaults.h"

#include <QString>

// The settings file's troubles, told by a notice: a file that could not be read (where the
// damaged copy went, every setting at its default), and one whose changes cannot be saved (why,
// and that they last until Quillora quits).
namespace SettingsTroubleNotices {

struct Notice {
  QString title;
  QString body;
};
Notice noticeFor(const UserDefaults::Trouble& trouble);

// Installs the handler at start-up; each trouble becomes one notice on the interface thread.
void install();

// Writes every store's pending changes now and sends, before returning, the notices of what that
// (or anything before it) met: a quit calls it while its event loop still runs, so that a change
// made just before it that cannot be saved is told rather than lost with the last save. Main thread.
void saveAndTellNow();

}  // namespace SettingsTroubleNotices
