#pragma once

#include <QString>

// The version the guide names ("Quillora 0.1.0"): the running application's, which the build
// stamps in; the project version of the build where no application object has one.
QString guideBuildVersion();
