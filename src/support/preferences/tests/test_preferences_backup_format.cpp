// The backup document: typed entries both ways, the order of the validity checks and the
// exclusion rule on reading.

#include "platform/testing/test_registry.h"

#include "support/preferences/preferences_backup_format.h"
#include "support/preferences/preferences_key_groups.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPoint>
#include <QTest>
#include <QTimeZone>

Q_DECLARE_METATYPE(std::optional<QuilloraPreferencesTransferError>)

namespace {

QByteArray documentWith(const QByteArray& preferencesJson, const QByteArray& version = "1",
                        const QByteArray& schema = "\"quillora.preferences\"") {
  return "{\"schema\": " + schema + ", \"version\": " + version + ", \"preferences\": " + preferencesJson + "}";
}

}  // namespace

class PreferencesBackupFormatTest : public QObject {
  Q_OBJECT

 private slots:
  void documentChecksInOrder_data() {
    using E = QuilloraPreferencesTransferError;
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<std::optional<E>>("error");
    QTest::addColumn<int>("valueCount");

    const QByteArray oneBool = R"({"ShowMenuTooltips": {"kind": "bool", "bool": false}})";
    QTest::newRow("empty preferences") << documentWith("{}") << std::optional<E>() << 0;
    QTest::newRow("version 1.5 reads as 1") << documentWith(oneBool, "1.5") << std::optional<E>() << 1;
    QTest::newRow("version true counts as 1") << documentWith(oneBool, "true") << std::optional<E>() << 1;
    QTest::newRow("version 2") << documentWith(oneBool, "2") << std::optional<E>(E::unsupportedVersion) << 0;
    QTest::newRow("version as text") << documentWith(oneBool, "\"1\"") << std::optional<E>(E::invalidSchema) << 0;
    QTest::newRow("no version") << QByteArray(R"({"schema": "quillora.preferences", "preferences": {}})")
                                << std::optional<E>(E::invalidSchema) << 0;
    QTest::newRow("schema with other capitals") << documentWith(oneBool, "1", "\"Quillora.Preferences\"")
                                                << std::optional<E>(E::invalidSchema) << 0;
    QTest::newRow("schema checked before version") << documentWith(oneBool, "2", "\"other\"")
                                                   << std::optional<E>(E::invalidSchema) << 0;
    QTest::newRow("preferences not an object") << documentWith("[]") << std::optional<E>(E::invalidSchema) << 0;
    QTest::newRow("top-level array") << QByteArray("[1, 2]") << std::optional<E>(E::invalidSchema) << 0;
    QTest::newRow("empty file") << QByteArray() << std::optional<E>(E::unreadable) << 0;
    QTest::newRow("plain text") << QByteArray("my preferences") << std::optional<E>(E::unreadable) << 0;
    QTest::newRow("truncated JSON") << documentWith(oneBool).chopped(3) << std::optional<E>(E::unreadable) << 0;
    QTest::newRow("date number under \"date\"")
        << documentWith(R"({"A": {"kind": "bool", "bool": true}, "When": {"kind": "date", "date": 12}})")
        << std::optional<E>(E::invalidSchema) << 0;
    QTest::newRow("data with a line break")
        << documentWith(R"({"Blob": {"kind": "data", "data": "AAAA\nAAAA"}})") << std::optional<E>(E::invalidSchema)
        << 0;
    QTest::newRow("one invalid array element")
        << documentWith(R"({"L": {"kind": "array", "array": [{"kind": "int", "int": 1}, {"kind": "int"}]}})")
        << std::optional<E>(E::invalidSchema) << 0;
    QTest::newRow("unknown kind") << documentWith(R"({"A": {"kind": "float", "float": 1}})")
                                  << std::optional<E>(E::invalidSchema) << 0;
    QTest::newRow("empty array and dictionary")
        << documentWith(R"({"L": {"kind": "array", "array": []}, "D": {"kind": "dictionary", "dictionary": {}}})")
        << std::optional<E>() << 2;
    QTest::newRow("excluded keys may hold anything")
        << documentWith(R"({"Quillora.WebCapture.Session.v1": 7, "RecentCaptureHistoryItems": {"kind": "date"},)"
                        R"( "SupportAccountAccessToken": {"kind": "string", "string": "eyJ"},)"
                        R"( "SevenZipExecutableCustomPath": {"kind": "string", "string": "/tmp/x"},)"
                        R"( "ShowMenuTooltips": {"kind": "bool", "bool": false}})")
        << std::optional<E>() << 1;
  }

  void documentChecksInOrder() {
    QFETCH(QByteArray, data);
    QFETCH(std::optional<QuilloraPreferencesTransferError>, error);
    QFETCH(int, valueCount);
    const PreferencesBackupDecoding decoded = decodePreferencesBackup(data);
    QCOMPARE(decoded.error, error);
    QCOMPARE(decoded.values.size(), valueCount);
  }

  void entriesDecodeToTheStoreTypes_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QVariant>("expected");  // invalid: the entry is refused

    QTest::newRow("bool") << QByteArray(R"({"kind": "bool", "bool": true})") << QVariant(true);
    QTest::newRow("bool from a number") << QByteArray(R"({"kind": "bool", "bool": 2})") << QVariant(true);
    QTest::newRow("bool from text") << QByteArray(R"({"kind": "bool", "bool": "true"})") << QVariant();
    QTest::newRow("int cut toward zero") << QByteArray(R"({"kind": "int", "int": -2.9})") << QVariant(qint64(-2));
    QTest::newRow("int from a Boolean") << QByteArray(R"({"kind": "int", "int": true})") << QVariant(qint64(1));
    QTest::newRow("int beyond double precision")
        << QByteArray(R"({"kind": "int", "int": 4611686018427387905})") << QVariant(qint64(4611686018427387905LL));
    QTest::newRow("double") << QByteArray(R"({"kind": "double", "double": 0.25})") << QVariant(0.25);
    QTest::newRow("string") << QByteArray(R"({"kind": "string", "string": "é"})") << QVariant(QStringLiteral("é"));
    QTest::newRow("string from a number") << QByteArray(R"({"kind": "string", "string": 1})") << QVariant();
    QTest::newRow("date") << QByteArray(R"({"kind": "date", "double": 1700000000.25})")
                          << QVariant(QDateTime::fromMSecsSinceEpoch(1700000000250LL, QTimeZone::utc()));
    QTest::newRow("data") << QByteArray(R"({"kind": "data", "data": "AAEC/w=="})")
                          << QVariant(QByteArray::fromHex("000102ff"));
    QTest::newRow("data without padding") << QByteArray(R"({"kind": "data", "data": "AAEC/w"})") << QVariant();
    QTest::newRow("data in the URL alphabet") << QByteArray(R"({"kind": "data", "data": "AAEC_w=="})") << QVariant();
    QTest::newRow("data with a space") << QByteArray(R"({"kind": "data", "data": "AAEC /w="})") << QVariant();
    QTest::newRow("nested") << QByteArray(R"({"kind": "dictionary", "dictionary": {"a": {"kind": "array", "array":)"
                                          R"( [{"kind": "string", "string": "x"}]}}, "note": "ignored"})")
                            << QVariant(QVariantMap{{"a", QVariantList{QStringLiteral("x")}}});
    QTest::newRow("no kind") << QByteArray(R"({"bool": true})") << QVariant();
    QTest::newRow("not an object") << QByteArray(R"([true])") << QVariant();
  }

  void entriesDecodeToTheStoreTypes() {
    QFETCH(QByteArray, entry);
    QFETCH(QVariant, expected);
    const QJsonDocument document = QJsonDocument::fromJson(entry);
    const QJsonValue value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    const std::optional<QVariant> decoded = decodePreferenceEntry(value);
    QCOMPARE(decoded.has_value(), expected.isValid());
    if (!decoded) return;
    QCOMPARE(decoded->metaType(), expected.metaType());
    QCOMPARE(*decoded, expected);
  }

  void valuesKeepTheirKindThroughARoundTrip() {
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1765432109876LL, QTimeZone::utc());
    const QVariantMap values{
        {"Flag", true},
        {"Zero", qint64(0)},
        {"One", qint64(1)},
        {"Ratio", 1.0},
        {"Name", QStringLiteral("Quillora")},
        {"Blob", QByteArray("\x00\xff\n", 3)},
        {"When", when},
        {"List", QVariantList{QStringLiteral("b"), QVariant::fromValue(QPoint(1, 2)), qint64(3)}},
        {"Map", QVariantMap{{"inner", false}, {"odd", QVariant::fromValue(QPoint(1, 2))}}},
    };
    QJsonObject entries;
    mergeEncodedPreferences(entries, values);
    mergeEncodedPreferences(entries, {{"Unencodable", QVariant::fromValue(QPoint(1, 2))}});
    QVERIFY(!entries.contains(QLatin1String("Unencodable")));
    QCOMPARE(entries.value(QLatin1String("Flag")).toObject().value(QLatin1String("kind")).toString(),
             QStringLiteral("bool"));
    QCOMPARE(entries.value(QLatin1String("One")).toObject().value(QLatin1String("kind")).toString(),
             QStringLiteral("int"));
    QCOMPARE(entries.value(QLatin1String("Ratio")).toObject().value(QLatin1String("kind")).toString(),
             QStringLiteral("double"));
    QCOMPARE(entries.value(QLatin1String("When")).toObject().value(QLatin1String("double")).toDouble(),
             1765432109.876);

    const QByteArray bytes = serializePreferencesBackup(entries);
    QCOMPARE(serializePreferencesBackup(entries), bytes);
    const PreferencesBackupDecoding decoded = decodePreferencesBackup(bytes);
    QVERIFY(!decoded.error);
    QCOMPARE(decoded.values.value("Flag").metaType().id(), QMetaType::Bool);
    QCOMPARE(decoded.values.value("One").metaType().id(), QMetaType::LongLong);
    QCOMPARE(decoded.values.value("Ratio").metaType().id(), QMetaType::Double);
    QCOMPARE(decoded.values.value("When"), QVariant(when));
    QCOMPARE(decoded.values.value("Blob"), QVariant(QByteArray("\x00\xff\n", 3)));
    // The element and the member the format has no kind for are dropped, the rest keep order.
    QCOMPARE(decoded.values.value("List"), QVariant(QVariantList{QStringLiteral("b"), qint64(3)}));
    QCOMPARE(decoded.values.value("Map"), QVariant(QVariantMap{{"inner", false}}));
  }

  void documentIsIndentedAndSortedAtEveryDepth() {
    QJsonObject entries;
    mergeEncodedPreferences(entries, {{"b", QVariantMap{{"z", 1.5}, {"a", qint64(2)}}}, {"a", QStringLiteral("x")}});
    const QByteArray bytes = serializePreferencesBackup(entries);
    QVERIFY(bytes.contains("\n    \"preferences\": {\n"));
    QVERIFY(bytes.indexOf("\"preferences\"") < bytes.indexOf("\"schema\""));
    QVERIFY(bytes.indexOf("\"schema\"") < bytes.indexOf("\"version\": 1"));
    const int b = bytes.indexOf("\"b\": {");
    QVERIFY(bytes.indexOf("\"a\": {") < b);
    QVERIFY(bytes.indexOf("\"dictionary\": {", b) < bytes.indexOf("\"kind\": \"dictionary\"", b));
    QVERIFY(bytes.indexOf("\"a\": {", b) > b);
    QVERIFY(bytes.indexOf("\"a\": {", b) < bytes.indexOf("\"z\": {", b));
  }

  void exclusionRule_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("excluded");
    QTest::newRow("history in the middle of a word") << "MyCaptureHistoryIndex" << true;
    QTest::newRow("capture-run journal") << "QuilloraCaptureRunJournalPath" << true;
    QTest::newRow("diagnostics journal") << "DiagnosticsJournal.v2" << true;
    QTest::newRow("capture browser tabs") << "Quillora.WebCapture.Session.v1" << true;
    QTest::newRow("recording browser tabs") << "Quillora.WebRecording.Session.v1" << true;
    QTest::newRow("legacy access token") << "SupportAccountAccessToken" << true;
    QTest::newRow("legacy refresh token") << "SupportAccountRefreshToken" << true;
    QTest::newRow("support site origin") << "SupportSiteOrigin" << true;
    QTest::newRow("authentication service") << "SupportAuthServiceURL" << true;
    QTest::newRow("archiver program") << "SevenZipExecutableCustomPath" << true;
    QTest::newRow("support account e-mail") << "SupportAccountEmail" << true;
    QTest::newRow("web capture setting") << "WebCaptureRestoreLastSession" << false;
    QTest::newRow("hot keys") << "CustomHotkeys" << false;
  }

  void exclusionRule() {
    QFETCH(QString, key);
    QFETCH(bool, excluded);
    QCOMPARE(isExcludedFromPreferencesBackup(key), excluded);
  }
};

QUILLORA_TEST_MAIN(PreferencesBackupFormatTest)
#include "test_preferences_backup_format.moc"
