#pragma once

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QTest>

// The interface scale is the process's: a test row at another scale runs again in a child of the
// test with QT_SCALE_FACTOR set, and the parent takes the child's verdict. In the child, the rows
// of other scales skip. Scale "1" runs in the test itself.
namespace ScaledTestChild {

// The scale this process is the child for; empty in the test itself.
QString askedScale();
// Runs the current test function and data row of `testFile` in a child at `scale`; true when it
// passed, else `output` holds what it printed.
bool run(const QString& testFile, const QString& scale, QByteArray* output);

}  // namespace ScaledTestChild

#define QUILLORA_RUN_AT_SCALE(testFile, scaleText)                                                     \
  do {                                                                                                \
    const QString quilloraScale = (scaleText);                                                        \
    const QString quilloraAsked = ScaledTestChild::askedScale();                                      \
    if (quilloraAsked.isEmpty() && quilloraScale != QLatin1String("1")) {                             \
      QByteArray quilloraOutput;                                                                      \
      QVERIFY2(ScaledTestChild::run(QStringLiteral(testFile), quilloraScale, &quilloraOutput),        \
               quilloraOutput.constData());                                                           \
      return;                                                                                         \
    }                                                                                                 \
    if (!quilloraAsked.isEmpty() && quilloraAsked != quilloraScale) QSKIP("another scale runs in this child"); \
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), quilloraScale.toDouble());         \
  } while (false)
