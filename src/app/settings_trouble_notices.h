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

}  // namespace SettingsTroubleNotices
