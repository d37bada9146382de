#pragma once

#include <QString>

// Which build of Quillora this is: the project version and the build id the build system
// stamped in (the source revision, or what the packager chose). Diagnostics print both.
namespace BuildIdentity {

QString version();  // "0.1.0"
QString buildId();  // never empty

// Makes both known to the application object (applicationVersion and the "applicationBuild"
// property), where diagnostics read them.
void install();

}  // namespace BuildIdentity
