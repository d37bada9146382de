// The cleaning, tokeniser and snippet rule the whole search shares, and the value types' raw
// values and equality.
#include "platform/testing/test_registry.h"
#include "guide/search/feature_search_model.h"
#include "hotkeys/feature_search_text.h"

#include <QTest>

class FeatureSearchTextTest : public QObject {
  Q_OBJECT
 private slots:
  void cleansQueries_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("outer spaces, hyphen, capitals") << "  Multi-Display  " << "multi display";
    QTest::newRow("hyphens only") << "-- " << "";
    QTest::newRow("white space only") << " \t\n " << "";
    QTest::newRow("runs and line breaks") << "Screen\n\n  Recording" << "screen recording";
  }
  void cleansQueries() {
    QFETCH(QString, text);
    QFETCH(QString, cleaned);
    QCOMPARE(normalizedSearchText(text), cleaned);
  }

  void tokenises_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("title, minimum 2") << "On-Screen Toolkit" << 2 << QStringList{"on", "screen", "toolkit"};
    QTest::newRow("title, minimum 3") << "On-Screen Toolkit" << 3 << QStringList{"screen", "toolkit"};
    QTest::newRow("punctuation separates, repeats kept")
        << QString::fromUtf8("Settings → Recording & Recording’s…") << 1
        << QStringList{"settings", "recording", "recording", "s"};
    QTest::newRow("digits and letters together") << "7z and tar.gz" << 1 << QStringList{"7z", "and", "tar", "gz"};
    QTest::newRow("a combining mark stays in its word") << QString::fromUtf8("cafe\u0301 au lait") << 3
                                                        << QStringList{QString::fromUtf8("cafe\u0301"), "lait"};
    QTest::newRow("emoji only") << QString::fromUtf8("🎥🎙️") << 1 << QStringList{};
    QTest::newRow("punctuation only") << "!?.,;:()" << 1 << QStringList{};
  }
  void tokenises() {
    QFETCH(QString, text);
    QFETCH(int, minimum);
    QFETCH(QStringList, tokens);
    QCOMPARE(searchTokens(text, minimum), tokens);
  }

  void snippetsKeepToOneShortLine() {
    const QString words = QStringLiteral("word ").repeated(24);  // 120 characters, ending in a space
    const QString exact = words.left(119) + QLatin1Char('x');
    QCOMPARE(exact.size(), 120);
    QCOMPARE(searchSnippet(exact), exact);

    const QString longer = exact + QLatin1Char('y');  // 121: cut before the last space
    QCOMPARE(searchSnippet(longer), exact.left(exact.lastIndexOf(QLatin1Char(' '))) + QChar(0x2026));

    const QString unbroken = QString(130, QLatin1Char('a'));
    QCOMPARE(searchSnippet(unbroken), QString(120, QLatin1Char('a')) + QChar(0x2026));

    const QString emoji = QString(119, QLatin1Char('a')) + QString::fromUtf8("🎥") + QStringLiteral("bbbb");
    QCOMPARE(searchSnippet(emoji), QString(119, QLatin1Char('a')) + QChar(0x2026));

    QCOMPARE(searchSnippet(QStringLiteral("  One\ntwo   three  ")), QStringLiteral("One two  three"));
  }

  void rawValuesAreTheCaseNamesExactly() {
    QCOMPARE(FeatureSearchEngineScopes::fromRawValue("mobilityCore"), FeatureSearchEngineScope::mobilityCore);
    QCOMPARE(FeatureSearchEngineScopes::fromRawValue("MobilityCore"), std::nullopt);
    for (FeatureSearchEngineScope scope : FeatureSearchEngineScopes::allCases())
      QCOMPARE(FeatureSearchEngineScopes::fromRawValue(FeatureSearchEngineScopes::rawValue(scope)), scope);
    QCOMPARE(FeatureSearchEngineScopes::allCases().size(), 6);
    QCOMPARE(FeatureSearchResultKinds::fromRawValue("relatedGuide"), FeatureSearchResultKind::relatedGuide);
    QCOMPARE(FeatureSearchResultKinds::fromRawValue("Article"), std::nullopt);
  }

  void valuesDifferInAnyField() {
    FeatureSearchEntry a;
    a.id = QStringLiteral("relatedGuide.engineComparison");
    a.diagramGuideID = GuideWindowID::engineComparison;
    FeatureSearchEntry b = a;
    QCOMPARE(qHash(a), qHash(b));
    b.accessPathSteps << FeatureAccessStep{QStringLiteral("settings"), QStringLiteral("Settings"), std::nullopt};
    QVERIFY(a != b);
    QVERIFY(qHash(a) != qHash(b));

    const FeatureSearchResponse first{FeatureSearchResponseHeader::helpful, {{"setup", "Setup", {a}}}, "engine"};
    FeatureSearchResponse second = first;
    second.query = QStringLiteral("engines");
    QVERIFY(first != second);
  }
};

QUILLORA_TEST_MAIN(FeatureSearchTextTest)
#include "test_feature_search_text.moc"
