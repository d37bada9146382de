#include "platform/testing/test_registry.h"
#include "diagnostics/diagnostics_window_model.h"

#include <QtTest>

namespace M = DiagnosticsWindowModel;

class TestDiagnosticsWindowModel : public QObject {
  Q_OBJECT

 private slots:
  void composedText_data() {
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("transcript");
    QTest::addColumn<QString>("journal");
    QTest::addColumn<QString>("exported");
    QTest::addColumn<QString>("shown");
    const QString empty = M::emptyStateText();
    QTest::newRow("live: both") << true << "E" << "T" << "J" << "E\n\nT" << "E\n\nT";
    QTest::newRow("live: environment only") << true << "E" << "" << "J" << "E" << "E";
    QTest::newRow("live: transcript only") << true << "" << "T" << "J" << "T" << "T";
    QTest::newRow("live: nothing yet") << true << "" << "" << "J" << "" << "";
    QTest::newRow("journal") << false << "E" << "T" << "J" << "J" << "J";
    QTest::newRow("no runs") << false << "" << "" << "" << "" << empty;
    QTest::newRow("blank journal") << false << "" << "" << " \n\t\n" << "" << empty;
  }
  void composedText() {
    QFETCH(bool, active);
    QFETCH(QString, environment);
    QFETCH(QString, transcript);
    QFETCH(QString, journal);
    QFETCH(QString, exported);
    QFETCH(QString, shown);
    QCOMPARE(M::exportText(active, environment, transcript, journal), exported);
    QCOMPARE(M::displayText(active, environment, transcript, journal), shown);
  }

  void status() {
    QCOMPARE(M::statusText(true, 0), QStringLiteral("Live session"));
    QCOMPARE(M::statusText(false, 3), QStringLiteral("Last 30 days"));
    QCOMPARE(M::statusText(false, 0), QStringLiteral("Idle"));
  }

  void exportNameIgnoresLocale() {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    QCOMPARE(M::exportFileName(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 31), Qt::LocalTime)),
             QStringLiteral("Quillora-Diagnostics-2026-03-05-0907.txt"));
    QLocale::setDefault(saved);
  }

  void restorableFrames_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("used");
    QTest::newRow("on screen") << "{{100, 100}, {640, 720}}" << true;
    QTest::newRow("too narrow") << "{{100, 100}, {500, 900}}" << false;
    QTest::newRow("too short") << "{{100, 100}, {700, 559}}" << false;
    QTest::newRow("unparsable") << "wide and tall" << false;
    QTest::newRow("off every screen") << "{{5000, 100}, {640, 720}}" << false;
    QTest::newRow("only a sliver left") << "{{3780, 100}, {640, 720}}" << false;
    QTest::newRow("on the second screen") << "{{2000, 200}, {640, 720}}" << true;
  }
  void restorableFrames() {
    QFETCH(QString, stored);
    QFETCH(bool, used);
    const QList<QRectF> screens{QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1920, 1080)};
    QCOMPARE(M::restorableFrame(stored, screens).has_value(), used);
    QVERIFY(!M::restorableFrame(std::nullopt, screens));
    QVERIFY(!M::restorableFrame(QStringLiteral("{{100, 100}, {640, 720}}"), {}));  // no screens
  }
};

QUILLORA_TEST_MAIN(TestDiagnosticsWindowModel)
#include "test_diagnostics_window_model.moc"
