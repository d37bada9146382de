#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// Every outside library the installed programs link, and the outside programs Quillora runs, with
// the licence it is used under: what the "Open Source & Licenses" guide window lists. A test
// compares the libraries with the ones the built programs actually link, so a new dependency
// cannot ship unlisted.
struct ThirdPartyComponent {
  QString name;
  // Shared libraries by name without their version: "libxcb" takes "libxcb.so.1" and
  // "libxcb-randr.so.0" (the name, then anything but a letter), "libQt6*" every name that starts
  // so. Empty for a program Quillora runs.
  QStringList libraries;
  QString licence;  // "LGPL-2.1-or-later"
  QString licenceText;  // the sentence the page shows
  QUrl website;
};

namespace ThirdPartyLicences {

const QList<ThirdPartyComponent>& components();
// The component a linked library ("libavcodec.so.59") belongs to; none when it is unlisted.
const ThirdPartyComponent* componentOfLibrary(const QString& soname);

}  // namespace ThirdPartyLicences
