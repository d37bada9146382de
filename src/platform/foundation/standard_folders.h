#pragma once

#include <QString>

// The user's folders as the rest of the application knows them. Each getter reads the
// environment at call time, so tests that point HOME/XDG_* at a temporary tree are honoured.
namespace StandardFolders {

QString home();
QString configuration();        // $XDG_CONFIG_HOME/quillora
QString applicationSupport();   // $XDG_DATA_HOME (the "Application Support" folder)
QString caches();               // $XDG_CACHE_HOME/quillora
QString temporary();            // $XDG_RUNTIME_DIR, else a private 0700 folder of ours
QString runtime();              // same as temporary(): lock files and sockets live here
// temporary()/quillora-stills: a private 0700 folder of ours (made here) for the pictures our
// screenshot tool hands back before they are saved; start-up empties it of what a killed run
// left. temporary() itself should the folder not be ours.
QString stillsStaging();
QString pictures();
QString movies();
QString desktop();
QString downloads();
QString documents();
QString autostart();            // $XDG_CONFIG_HOME/autostart

}  // namespace StandardFolders
