// SHA-256 against the standard's vectors, whole and in uneven pieces, and against Qt's.

#include "platform/testing/test_registry.h"

#include "platform/security/sha256_digest.h"

#include <QCryptographicHash>
#include <QTest>

class Sha256DigestTest : public QObject {
  Q_OBJECT
 private slots:
  void matchesTheStandardsVectors_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("piece");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("empty") << QByteArray() << 1
                           << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    QTest::newRow("abc") << QByteArray("abc") << 1
                         << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    QTest::newRow("a million a, in odd pieces") << QByteArray(1000000, 'a') << 4093
                                                << QByteArray("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  }
  void matchesTheStandardsVectors() {
    QFETCH(QByteArray, input);
    QFETCH(int, piece);
    QFETCH(QByteArray, hex);
    Sha256Digest digest;
    for (qsizetype at = 0; at < input.size(); at += piece) digest.addData(QByteArrayView(input).sliced(at, std::min<qsizetype>(piece, input.size() - at)));
    QCOMPARE(digest.result().toHex(), hex);
    QCOMPARE(digest.result().toHex(), hex);  // asked again: the same, nothing added
  }

  void agreesWithQtOnDataOfEveryLength() {
    QByteArray data;
    for (int length = 0; length < 300; ++length) {
      Sha256Digest digest;
      digest.addData(data);
      QCOMPARE(digest.result(), QCryptographicHash::hash(data, QCryptographicHash::Sha256));
      data.append(char(length * 37));
    }
  }
};

QUILLORA_TEST_MAIN(Sha256DigestTest)
#include "test_sha256_digest.moc"
