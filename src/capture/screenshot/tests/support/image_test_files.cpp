#include "support/image_test_files.h"

#include "platform/foundation/standard_folders.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace ImageTestFiles {

QStringList bridgeFiles() {
  return QDir(StandardFolders::temporary())
      .entryList({QStringLiteral("quillora-*-bridge-*.png")}, QDir::Files | QDir::Hidden);
}

void writeScript(const QString& path, const QByteArray& body) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("#!/bin/sh\n" + body);
  file.close();
  QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

}  // namespace ImageTestFiles
