#include "settings_window/guides/informational_guide_content.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"

namespace informational_guide_content_detail {

QColor adjustedTint(QColor (*named)()) { return colorblindAdjustedColor(named()); }
QString count(int value) { return QString::number(value); }

// As the display-and-quality guide states them.
constexpr int kEngineWindowLimit = 10;
constexpr int kEngineRegionLimit = 5;

}  // namespace informational_guide_content_detail

using namespace informational_guide_content_detail;

namespace InformationalGuideContent {

QList<EngineComparisonCardContent> engineCards() {
  using E = EngineComparisonCardContent;
  return {
      E{QStringLiteral("MobilityCore"), QStringLiteral("Advanced \u2022 Modern"), QStringLiteral("cpu.fill"),
        adjustedTint(SystemColors::red), QStringLiteral("Excellent"), QStringLiteral("Advanced"),
        {QStringLiteral("Multi-display recording"), QStringLiteral("Focus display capture"),
         QStringLiteral("Active display following"), QStringLiteral("All displays support"),
         QStringLiteral("Multiple Windows (up to ") + count(kEngineWindowLimit) + QStringLiteral(" files)"),
         QStringLiteral("Multiple Regions (up to ") + count(kEngineRegionLimit) + QStringLiteral(" files)"),
         QStringLiteral("Web Recording (Recording Browser)"), QStringLiteral("Camera PiP overlay"),
         QStringLiteral("Application exclusion"), QStringLiteral("Window capture mode"), QStringLiteral("Region capture mode")},
        {QStringLiteral("Multi-display support"), QStringLiteral("Cursor-based recording"),
         QStringLiteral("Dynamic display switching"), QStringLiteral("Multiple windows or regions at once"),
         QStringLiteral("In-app browser recording"), QStringLiteral("Camera overlay options"),
         QStringLiteral("Advanced display modes"), QStringLiteral("Direct .mov output"),
         QStringLiteral("Targeted window recording"), QStringLiteral("Custom region selection")},
        {QStringLiteral("More complex setup"), QStringLiteral("Higher resource usage"),
         QStringLiteral("More settings to configure"), QStringLiteral("Newer technology")}},
      E{QStringLiteral("CameraCore"), QStringLiteral("Dedicated \u2022 Isolated"), QStringLiteral("camera.fill"),
        adjustedTint(SystemColors::purple), QStringLiteral("Optimal"), QStringLiteral("Simple"),
        {QStringLiteral("Camera-only recording"), QStringLiteral("Complete isolation"), QStringLiteral("Standalone operation"),
         QStringLiteral("USB camera support"), QStringLiteral("Independent settings")},
        {QStringLiteral("Dedicated camera recording"), QStringLiteral("No screen recording conflicts"),
         QStringLiteral("Isolated from other engines"), QStringLiteral("USB camera compatibility"),
         QStringLiteral("Independent quality settings")},
        {QStringLiteral("Camera recording only"), QStringLiteral("No screen recording"),
         QStringLiteral("Separate configuration"), QStringLiteral("No display options"),
         QStringLiteral("Limited to camera input")}},
      E{QStringLiteral("AppCore"), QStringLiteral("App Audio \u2022 Extras"), QStringLiteral("app.badge.fill"),
        adjustedTint(SystemColors::green), QStringLiteral("Excellent"), QStringLiteral("Advanced"),
        {QStringLiteral("Application audio capture"), QStringLiteral("Screen recording with app audio"),
         QStringLiteral("Audio Only capture (waveform window, no screen)"), QStringLiteral("Per-App routed audio bus"),
         QStringLiteral("Dedicated capture window with live input monitor"), QStringLiteral("Window capture (Per-App Audio)"),
         QStringLiteral("Optional camera overlay"), QStringLiteral("Optional microphone track"),
         QStringLiteral("Multi-display support")},
        {QStringLiteral("Automatic app audio capture"), QStringLiteral("Record application audio without screen capture"),
         QStringLiteral("Verify routing before you record"), QStringLiteral(".mov screen recordings with optional mic track"),
         QStringLiteral("Audio Only saves M4A with optional separate mic track"),
         QStringLiteral("Synchronized video and audio"),
         QStringLiteral("Single-window capture with routed app audio (a virtual output such as a null sink)"),
         QStringLiteral("Optional camera overlay"), QStringLiteral("Optional mic recording"),
         QStringLiteral("Main and Focus Display capture"), QStringLiteral("Optimized resources")},
        {QStringLiteral("Requires Per-App Audio routing setup for Audio Only"), QStringLiteral("No screen video in Audio Only mode"),
         QStringLiteral("No cursor following"), QStringLiteral("No active display tracking"),
         QStringLiteral("Optional camera/mic extras"), QStringLiteral("Limited overlay options")}},
  };
}

QList<FormatCardContent> formatCards() {
  using F = FormatCardContent;
  return {
      F{QStringLiteral("PNG"), QStringLiteral("Lossless \u2022 Universal"), QStringLiteral("doc.text.image.fill"),
        adjustedTint(SystemColors::blue), QStringLiteral("~2.5 MB"), QStringLiteral("Perfect (lossless)"),
        {QStringLiteral("Screenshots with text"), QStringLiteral("UI elements"), QStringLiteral("Graphics with sharp edges"),
         QStringLiteral("When quality is priority")},
        {QStringLiteral("Documentation"), QStringLiteral("Tutorials"), QStringLiteral("Design mockups"),
         QStringLiteral("Professional presentations")},
        {QStringLiteral("Larger file sizes"), QStringLiteral("No compression"), QStringLiteral("Not ideal for photos"),
         QStringLiteral("Higher bandwidth usage")},
        QStringLiteral("The file format you select here does not apply to the in-app browsers. Those captures always "
                       "save as PNG.")},
      F{QStringLiteral("JPEG"), QStringLiteral("Classic \u2022 Lossy \u2022 Smallest"), QStringLiteral("photo.artframe"),
        adjustedTint(SystemColors::orange), QStringLiteral("~400 KB"), QStringLiteral("Good (lossy)"),
        {QStringLiteral("Maximum compatibility"), QStringLiteral("Smallest file size"), QStringLiteral("Photos and natural images"),
         QStringLiteral("Quick sharing anywhere")},
        {QStringLiteral("Social media"), QStringLiteral("Email attachments"), QStringLiteral("Legacy apps and websites"),
         QStringLiteral("When any viewer must open it")},
        {QStringLiteral("Quality loss"), QStringLiteral("Compression artifacts"), QStringLiteral("Poor for text/UI"),
         QStringLiteral("Not reversible")},
        std::nullopt},
      F{QStringLiteral("HEIC"), QStringLiteral("High Efficiency \u2022 Modern"),
        QStringLiteral("iphone.gen3.radiowaves.left.and.right"), adjustedTint(SystemColors::blue), QStringLiteral("~1.2 MB"),
        QStringLiteral("Excellent (lossy)"),
        {QStringLiteral("Mixed content"), QStringLiteral("Modern workflows"), QStringLiteral("Phone photo workflows"),
         QStringLiteral("Balanced needs")},
        {QStringLiteral("Sharing with phones"), QStringLiteral("Photo cloud storage"), QStringLiteral("Modern apps"),
         QStringLiteral("Efficient archiving")},
        {QStringLiteral("Limited compatibility"), QStringLiteral("Requires newer software"), QStringLiteral("Not universal"),
         QStringLiteral("Processing overhead")},
        std::nullopt},
      F{QStringLiteral("TIFF"), QStringLiteral("Lossless \u2022 Maximum"), QStringLiteral("archivebox.fill"),
        adjustedTint(SystemColors::green), QStringLiteral("~8.5 MB"), QStringLiteral("Perfect (lossless)"),
        {QStringLiteral("Professional work"), QStringLiteral("Print media"), QStringLiteral("Archival storage"),
         QStringLiteral("Maximum quality")},
        {QStringLiteral("Photography"), QStringLiteral("Print design"), QStringLiteral("Medical imaging"),
         QStringLiteral("Professional archives")},
        {QStringLiteral("Very large files"), QStringLiteral("Slow transfers"), QStringLiteral("Storage intensive"),
         QStringLiteral("Overkill for most uses")},
        std::nullopt},
      F{QStringLiteral("AVIF"), QStringLiteral("AV1 Image \u2022 High efficiency"), QStringLiteral("photo.on.rectangle.angled"),
        adjustedTint(SystemColors::indigo), QStringLiteral("~900 KB"), QStringLiteral("Excellent (lossy)"),
        {QStringLiteral("Modern web delivery"), QStringLiteral("Smaller files than PNG"), QStringLiteral("UI and mixed content"),
         QStringLiteral("Efficient archiving")},
        {QStringLiteral("Web publishing"), QStringLiteral("Cloud storage"), QStringLiteral("Email with size limits"),
         QStringLiteral("High-quality efficient captures")},
        {QStringLiteral("Limited compatibility on older software"), QStringLiteral("Not universal like PNG"),
         QStringLiteral("Lossy at default quality"), QStringLiteral("Processing overhead on save")},
        std::nullopt},
      F{QStringLiteral("WEBP"), QStringLiteral("WebP \u2022 Lossy \u2022 High efficiency"),
        QStringLiteral("photo.on.rectangle.angled"), adjustedTint(SystemColors::teal), QStringLiteral("~750 KB"),
        QStringLiteral("Excellent (lossy)"),
        {QStringLiteral("Smaller files than PNG"), QStringLiteral("Sharper UI than JPEG at similar goals"),
         QStringLiteral("Web and cloud sharing"), QStringLiteral("When JPEG shows artifacts on text")},
        {QStringLiteral("Efficient screenshots"), QStringLiteral("Archiving when PNG is too large"),
         QStringLiteral("Modern browsers and apps"), QStringLiteral("Email with size limits")},
        {QStringLiteral("Lossy at default quality"), QStringLiteral("Not universal like PNG"),
         QStringLiteral("Limited compatibility on very old software"), QStringLiteral("Processing overhead on save")},
        std::nullopt},
  };
}

}  // namespace InformationalGuideContent
