#include "platform/testing/test_registry.h"
#include "history/sanitized_output_base_name.h"

#include <QTest>

class SanitizedOutputBaseNameTest : public QObject {
  Q_OBJECT
 private slots:
  void cleansOrFallsBack_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Holiday" << "Holiday";
    QTest::newRow("trimmed") << "  Holiday \n" << "Holiday";
    QTest::newRow("path cut, colon") << "x/a:b" << "a-b";
    QTest::newRow("trailing slash") << "x/Holiday/" << "Holiday";
    QTest::newRow("control characters") << QString("a\u0001b\tc") << "abc";
    QTest::newRow("inner dots kept") << ".hidden.name." << ".hidden.name.";
    QTest::newRow("only spaces") << "   " << "fallback";
    QTest::newRow("three dots") << "..." << "fallback";
    QTest::newRow("dot dot") << ".." << "fallback";
    QTest::newRow("slash only") << "/" << "-";
    QTest::newRow("path to dots") << "a/.." << "fallback";
  }
  void cleansOrFallsBack() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(sanitizedOutputBaseName(name, QStringLiteral("fallback")), expected);
  }
};

QUILLORA_TEST_MAIN(SanitizedOutputBaseNameTest)
#include "test_sanitized_output_base_name.moc"
