#pragma once

#include <QString>

// One installed voice as the synthesizer lists it.
struct SpeechVoice {
  QString identifier;  // what selects the voice ("gmw/en-US")
  QString name;        // as listed, untrimmed; empty when the voice has none
  bool hasName = false;
  QString language;    // its first (preferred) language, "en-us"; empty when it lists none
};
