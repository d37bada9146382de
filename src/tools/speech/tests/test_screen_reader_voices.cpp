#include "platform/testing/test_registry.h"

#include "platform/speech/speech_synthesizer.h"
#include "fixtures/fixed_voice_source.h"
#include "tools/speech/screen_reader_voice_option.h"

#include <algorithm>
#include <QTest>

namespace {

QStringList voiceIds(const QList<ScreenReaderVoiceOption>& options) {
  QStringList ids;
  for (const ScreenReaderVoiceOption& option : options) ids << option.id;
  return ids;
}

// eSpeak NG's voices with the default it would pick for a given locale.
class LocaleVoiceSource final : public ScreenReaderVoiceSource {
 public:
  explicit LocaleVoiceSource(const QLocale& locale) : m_locale(locale) {}
  QList<SpeechVoice> voices() const override { return ScreenReaderVoiceSource::installed().voices(); }
  QString systemDefaultVoice() const override { return SpeechSynthesizer::defaultVoice(m_locale); }
  std::optional<int> naturalRate(const QString& voice) const override {
    return ScreenReaderVoiceSource::installed().naturalRate(voice);
  }

 private:
  QLocale m_locale;
};

}  // namespace

class ScreenReaderVoicesTest : public QObject {
  Q_OBJECT

 private slots:
  void optionsTrimNamesAndLabelTheirLocale() {
    FixedVoiceSource source;
    source.list = {FixedVoiceSource::voice("v1", "  Anna \n", " en-gb "), FixedVoiceSource::voice("v2", "   ", "de"),
                   {"v3", {}, false, {}}, FixedVoiceSource::voice("v4", "", "")};
    const QList<ScreenReaderVoiceOption> options = ScreenReaderVoiceOption::availableVoices(source);
    QCOMPARE(voiceIds(options), QStringList({"v4", "v3", "v2", "v1"}));
    QCOMPARE(options[0].menuLabel(), QString());
    QCOMPARE(options[1].menuLabel(), QStringLiteral("v3"));  // no name: the identifier
    QCOMPARE(options[2].menuLabel(), QStringLiteral(" \u00B7 de"));
    QCOMPARE(options[3].menuLabel(), QStringLiteral("Anna \u00B7 en-gb"));
  }

  void sortsByLocaleThenNameKeepingTheLibrarysOrderForTies() {
    FixedVoiceSource source;
    source.list = {FixedVoiceSource::voice("b", "Bert", "en-gb"),  FixedVoiceSource::voice("a", "anna", "en-gb"),
                   FixedVoiceSource::voice("x2", "Zed", "EN-US"),  FixedVoiceSource::voice("x1", "Amy", "en-US"),
                   FixedVoiceSource::voice("d1", "Same", "de"),    FixedVoiceSource::voice("d2", "same", "de"),
                   FixedVoiceSource::voice("f", "Fabienne", "fr")};
    // Locales that differ only in case compare equal: those voices keep their order, names aside.
    QCOMPARE(voiceIds(ScreenReaderVoiceOption::availableVoices(source)),
             QStringList({"d1", "d2", "a", "b", "x2", "x1", "f"}));
  }

  void defaultVoice_data() {
    QTest::addColumn<QStringList>("locales");
    QTest::addColumn<QString>("systemDefault");
    QTest::addColumn<QString>("expected");
    QTest::newRow("system default wins, though not first") << QStringList{"de", "en-gb", "fr"} << "v2" << "v2";
    QTest::newRow("else the first English") << QStringList{"de", "en-gb", "en-us"} << "gone" << "v1";
    QTest::newRow("capitals are not English") << QStringList{"EN_US", "fr"} << "" << "v0";
    QTest::newRow("else the first") << QStringList{"fr", "de"} << "" << "v0";
    QTest::newRow("none without voices") << QStringList{} << "v0" << "";
  }
  void defaultVoice() {
    QFETCH(QStringList, locales);
    QFETCH(QString, systemDefault);
    QFETCH(QString, expected);
    QList<ScreenReaderVoiceOption> options;
    for (int i = 0; i < locales.size(); ++i) options.append({QStringLiteral("v%1").arg(i), QStringLiteral("Voice"), locales[i]});
    FixedVoiceSource source;
    source.systemDefault = systemDefault;
    QCOMPARE(ScreenReaderVoiceOption::defaultVoiceID(options, source).value_or(QString()), expected);
  }

  // The installed voices as the reader offers them, and the one a missing stored voice gives way to.
  void theInstalledCatalogueDefaultsToTheLocalesVoice() {
    const LocaleVoiceSource british{QLocale(QStringLiteral("en_GB"))};
    const QList<ScreenReaderVoiceOption> options = ScreenReaderVoiceOption::availableVoices(british);
    QVERIFY(options.size() > 20);
    for (int i = 1; i < options.size(); ++i)
      QVERIFY(options[i - 1].localeIdentifier.compare(options[i].localeIdentifier, Qt::CaseInsensitive) <= 0);
    const QString chosen = ScreenReaderVoiceOption::defaultVoiceID(options, british).value_or(QString());
    QVERIFY(std::any_of(options.begin(), options.end(), [&](const ScreenReaderVoiceOption& o) { return o.id == chosen; }));
    for (const ScreenReaderVoiceOption& option : options)
      if (option.id == chosen) QCOMPARE(option.localeIdentifier, QStringLiteral("en-gb"));
    QCOMPARE(british.systemDefaultVoice(), chosen);
  }
};

QUILLORA_TEST_MAIN(ScreenReaderVoicesTest)
#include "test_screen_reader_voices.moc"
