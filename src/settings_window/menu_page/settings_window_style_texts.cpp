#include "settings_window/menu_page/settings_window_style_texts.h"

namespace SettingsWindowStyleTexts {

const QList<SettingsWindowStyleChoice>& frameStyles() {
  static const QList<SettingsWindowStyleChoice> choices{
      {QStringLiteral("standard"), QStringLiteral("Standard Settings Window"),
       QStringLiteral("Full inset frame with depth (default). Best match for how Quillora settings look today.")},
      {QStringLiteral("reduced"), QStringLiteral("Balanced Window"),
       QStringLiteral("Simpler frame with less shadow and layering. Good balance on older computers.")},
      {QStringLiteral("light"), QStringLiteral("Light Settings Window"),
       QStringLiteral("Minimal frame and flat backdrop for the lowest GPU work on the settings window shell.")},
      {QStringLiteral("open"), QStringLiteral("Open Frame"),
       QStringLiteral("Wide inset with gentle corners and a light shadow. More room for controls than Standard, "
                      "without a bare edge-to-edge look.")},
  };
  return choices;
}

const QList<SettingsWindowStyleChoice>& tabBarStyles() {
  static const QList<SettingsWindowStyleChoice> choices{
      {QStringLiteral("standard"), QStringLiteral("Standard"),
       QStringLiteral("System title bar and native top tabs \u2014 same as Quillora settings today.")},
      {QStringLiteral("glassy"), QStringLiteral("Glass"),
       QStringLiteral("Transparent glass title bar with native top tabs. Content extends under the title bar for a "
                      "modern look.")},
      {QStringLiteral("balanced"), QStringLiteral("Balanced"),
       QStringLiteral("Text-only section pop-up in the window bar. No in-window tab strip; readable middle ground vs "
                      "Standard.")},
      {QStringLiteral("light"), QStringLiteral("Light"),
       QStringLiteral("Icon-only section buttons in the window bar (no text). No in-window tab strip; most compact top "
                      "area.")},
      {QStringLiteral("underline"), QStringLiteral("In-Window Tabs"),
       QStringLiteral("Minimal title bar with a compact segmented section rail inside the window \u2014 equal-width "
                      "text tabs, no title-bar toolbar.")},
  };
  return choices;
}

const QList<SettingsWindowStyleChoice>& booleanControlStyles() {
  static const QString caption =
      QStringLiteral("Applies in every theme. On is green unless Color Vision remaps it; Off stays uncolored.");
  static const QList<SettingsWindowStyleChoice> choices{
      {QStringLiteral("switchTrack"), QStringLiteral("Switch"), caption},
      {QStringLiteral("onOffCircles"), QStringLiteral("On\u2013Off circles"), caption},
  };
  return choices;
}

QString captionOf(const QList<SettingsWindowStyleChoice>& choices, const QString& value) {
  for (const SettingsWindowStyleChoice& choice : choices)
    if (choice.value == value) return choice.caption;
  return choices.isEmpty() ? QString() : choices.first().caption;
}

const QList<QString>& sectionAnchors() {
  static const QList<QString> anchors{
      QStringLiteral("windowFrame"),
      QStringLiteral("tabBarStyle"),
      QStringLiteral("booleanControls"),
      QStringLiteral("dropdownStyle"),
      QStringLiteral("openingSettingsWindow"),
      QStringLiteral("floatingToolkit"),
      QStringLiteral("multiRegionSessionPanel"),
      QStringLiteral("capturePresentation"),
      QStringLiteral("quitProtectionOverlay"),
      QStringLiteral("hideSliceWindowOnPopIn"),
      QStringLiteral("showSettingsWindowsManagerOnSettingsSections"),
      QStringLiteral("hintsAndGuidance"),
  };
  return anchors;
}

}  // namespace SettingsWindowStyleTexts
