// Recent captures, settings and slices, and the section about this guide.
#include "guide/catalog/catalog_section_builders.h"

#include "settings_window/cards/settings_sections_hub_item.h"

using namespace CatalogText;
using C = SettingsPopoutCardID;
using G = GuideWindowID;

namespace {

// "prefix.settings" › "prefix.saveLocation" › "prefix.recentCaptures", then the rest.
QList<FeatureAccessStep> recentCapturesSteps(const char* prefix, std::initializer_list<FeatureAccessStep> rest) {
  const QByteArray p(prefix);
  QList<FeatureAccessStep> steps{catalogStep(p + ".settings", "Settings", "gearshape"),
                                 catalogStep(p + ".saveLocation", "Save Location", "folder.fill"),
                                 catalogStep(p + ".recentCaptures", "Recent captures", "clock.arrow.circlepath")};
  steps << QList<FeatureAccessStep>(rest);
  return steps;
}

FeatureAccessStep hubStep(const char* prefix) {
  return catalogStep(QByteArray(prefix) + ".hub", "Settings Sections", "list.bullet.rectangle");
}

QuilloraFeatureSection recentCapturesSection() {
  SectionItems s;
  s.add(ItemDraft("recentCaptures.history", "Capture History"_t, "clock.arrow.circlepath",
                  "Recent captures lists screenshots and recordings newest first until the file is missing, moved to "
                  "the Trash, or the list is cleared. Trashed files are hidden until they are restored from the Trash "
                  "in the file manager. Clearing the history only affects the application's list; files on disk stay."_t)
            .steps(recentCapturesSteps("rh", {}))
            .card(C::recentCaptures));
  s.add(ItemDraft("recentCaptures.previewActions", "Preview, Rename & Row Actions"_t, "eye",
                  "Preview on a row shows a screenshot or plays a recording without opening the file manager. The row "
                  "menu offers Rename…, Convert… (when the file type supports it), Move to Trash… and Show in File "
                  "Manager, and the search field filters by file name, capture type or date."_t)
            .steps(recentCapturesSteps("pa", {}))
            .card(C::recentCaptures));
  s.add(ItemDraft("recentCaptures.fullscreenPreview", "Fullscreen Preview & Zoom"_t, "arrow.up.left.and.arrow.down.right",
                  "Screenshots support trackpad pinch-to-zoom plus Zoom in, Zoom out and Fit below the image; "
                  "double-clicking or the fullscreen button opens a borderless fullscreen viewer that keeps the zoom "
                  "level. Recordings play inline with play/pause, scrubbing and mute, and double-clicking or the "
                  "fullscreen control opens a borderless fullscreen player with the same transport. Done or Escape "
                  "leaves fullscreen, and closing the preview dismisses any fullscreen view."_t)
            .steps(recentCapturesSteps("fp", {catalogStep("fp.preview", "Preview", "eye")}))
            .card(C::recentCaptures));
  s.add(ItemDraft("recentCaptures.batchConvert", "Batch Convert"_t, "square.stack.3d.up",
                  "Batch convert… opens a picker over the capture history to convert several screenshots and web "
                  "captures in one step. The output goes into a subfolder of the save location, and the originals "
                  "remain."_t)
            .steps(recentCapturesSteps("bc", {catalogStep("bc.batchConvert", "Batch convert…", "arrow.triangle.2.circlepath")}))
            .card(C::recentCaptures));
  s.add(ItemDraft("diagnostics.converterExport", "Diagnostics"_t, "stethoscope",
                  "Open Diagnostics… on Support shows a read-only live transcript of the current capture run that can "
                  "be copied for a support ticket. Finished runs are kept on this computer for 30 days; Reset to "
                  "Defaults and uninstalling erase them. Diagnostics never start, stop or change recording."_t)
            .steps({catalogStep("cd.support", "Support", "lifepreserver.fill"),
                    catalogStep("cd.diagnostics", "Open Diagnostics…", "stethoscope")}));
  s.add(ItemDraft("recentCaptures.clearAll", "Clear All History"_t, "trash",
                  "Clear All… removes every entry from the capture history after confirmation. Files on disk are not "
                  "deleted."_t)
            .steps(recentCapturesSteps("ca", {catalogStep("ca.clearAll", "Clear All…", "trash")}))
            .card(C::recentCaptures));
  return catalogSection("history.recentCaptures", "Recent Captures", "clock.arrow.circlepath", FeatureAccent::purple,
                        "Browse, preview, convert, and manage your latest screenshots and recordings."_t, s.items());
}

QuilloraFeatureSection settingsSlicesSection(const CatalogContext& c) {
  int sliceCount = 0;
  for (const SettingsPopoutCardSection& group : SettingsSectionsHubItem::sliceGroups(c.settings))
    sliceCount += int(group.cards.size());
  SectionItems s;
  s.add(ItemDraft("slices.hub", "Settings Sections Hub"_t, "list.bullet.rectangle",
                  "Settings Sections is a pinnable window listing every full Settings tab and every available settings "
                  "slice, switched between Full Settings and Settings Slices at the top. With Settings Windows On "
                  "(Appearance → Interface Theme → Settings Window & Menu…) its title bar includes Settings Windows. "
                  "While a card is parked and Settings Windows is Off, a parked-cards occupancy control in the Settings "
                  "Sections title bar, a Quick Actions title-bar icon and the Open Parked Settings Cards shortcut still "
                  "open Settings Windows; these are not a second tray menu row (the only menu placement is Show "
                  "Settings Windows in the system tray). Explore Features and Privacy & Credits open from Support → "
                  "Application (Full Settings → Support or Settings Slices → Support). Open Source & Licenses is a "
                  "Support slice, and Remove Quillora is a Support slice, last in the group. Tray menu and toolkit "
                  "shortcuts are configured in Appearance → Interface Theme → Settings Window & Menu… → Settings in the "
                  "system tray, and the Open Settings Sections keyboard shortcut always works."_t)
            .steps({catalogStep("hub.appearance", "Appearance", "paintpalette"),
                    catalogStep("hub.interfaceTheme", "Interface Theme", "rectangle.and.pencil.and.ellipsis"),
                    catalogStep("hub.windowAndMenu", "Settings Window & Menu…", "macwindow.on.rectangle")})
            .diagram(G::featureNavSettingsSections, "openHub")
            .action(QuilloraFeatureInlineAction::openSettingsSections));
  s.add(ItemDraft("slices.fullSettingsTabs", "Full Settings from the Hub"_t, "gearshape.2",
                  "Under Full Settings each row opens its tab in the main Settings window (Screenshots, Recording, Save "
                  "Location, Keyboard Shortcuts, Appearance, App Behavior, Support), with a short subtitle per row."_t)
            .steps({hubStep("fst"), catalogStep("fst.fullSettings", "Full Settings", "gearshape.2")})
            .diagram(G::featureNavSettingsSections, "hubFullSettings"));
  s.addIf(sliceCount > 0,
          ItemDraft("slices.popoutWindows", "Resizable Settings Slices"_t, "macwindow.badge.plus",
                    "Under Settings Slices the cards are grouped by area (Screenshots, Recording, Save Location, "
                    "Keyboard Shortcuts, Appearance, App Behavior, Support). A slice row opens that card alone in its "
                    "own resizable, pinnable window; Pop Out on the card parks it on the display and the slice window "
                    "hides until Pop In. Support includes Application, Get Help, Diagnostics, Factory defaults, "
                    "Security, Legal & Policies, Open Source & Licenses, and Remove Quillora last. The available slices "
                    "depend on the recording engine and display mode."_t)
              .steps({hubStep("psw"), catalogStep("psw.slices", "Settings Slices", "macwindow.badge.plus"),
                      catalogStep("psw.pickCard", "Choose a card", "square.grid.2x2")})
              .diagram(G::featureNavSettingsSections, "openSlice"));
  s.add(ItemDraft("slices.parkCard", "Park a settings-slice card"_t, "arrow.up.right.square",
                  "From an open Settings Slices window, use Pop Out on that card. Only the card parks on the display "
                  "(pin + Pop In). The empty slice does not stay open. Closing the parked card is Pop In, not a "
                  "separate close box. Clicking that slice again raises the parked card; it does not dock it. Full "
                  "Settings can stay open at the same time."_t)
            .steps({catalogStep("park.menuBar", "System Tray", "menubar.rectangle"), hubStep("park"),
                    catalogStep("park.slices", "Settings Slices", "macwindow.badge.plus"),
                    catalogStep("park.pickCard", "Choose a card", "square.grid.2x2"),
                    catalogStep("park.popOut", "Pop Out", "arrow.up.right.square")}));
  s.add(ItemDraft("slices.parkedCardsList", "Parked Settings Cards"_t, "rectangle.stack",
                  "Parked cards appear in the Parked section of Settings Windows, each row with Pop In. While a card "
                  "is parked, Settings Windows also opens from the Settings Sections occupancy control (when Settings "
                  "Windows is Off), a Quick Actions occupancy icon and the Open Parked Settings Cards shortcut "
                  "(unassigned by default); these doors hide when nothing is parked and open Settings Windows (its "
                  "Parked section when cards are popped out). The tray menu adds no Parked Settings Cards row (use "
                  "Show Settings Windows in the system tray). Pop In All always asks first, then docks every parked "
                  "card without opening their slice windows; a single Pop In opens that slice unless \"Don't open the "
                  "slice window on pop-in\" is On. Confirm-before-pop-in and pin-blocks-pop-in are in Appearance → "
                  "Interface Theme → Settings Window & Menu… → Parked card pop-in."_t)
            .steps({hubStep("pcl"), catalogStep("pcl.windows", "Settings Windows", "rectangle.on.rectangle"),
                    catalogStep("pcl.quickActions", "Quick Actions", "rectangle.grid.2x2"),
                    catalogStep("pcl.hotkeys", "Keyboard Shortcuts", "keyboard"),
                    catalogStep("pcl.open", "Open Parked Settings Cards", "rectangle.stack")})
            .note("Available when at least one settings card is parked."_t)
            .action(QuilloraFeatureInlineAction::openSettingsSections));
  s.addIf(c.settings.showSettingsWindowsManagerOnSettingsSections(),
          ItemDraft("slices.settingsWindows", "Settings Windows"_t, "rectangle.on.rectangle",
                    "Settings Windows lists open settings chrome in a Parked section and an Open section (slices, "
                    "parked cards, Settings Sections, guides, Diagnostics, Quillora Tools, Quick Actions and related "
                    "tool windows). It is neither the capture Window Manager nor the full Settings window, and each row "
                    "has its own icon. Its actions are close selected, Pop in selected parked cards, Pop In All, Bring "
                    "all to front and Bring selected to front; Settings Sections appears as Listed while open."_t)
              .steps({hubStep("sw"), catalogStep("sw.quickActions", "Quick Actions", "rectangle.on.rectangle"),
                      catalogStep("sw.hotkeys", "Keyboard Shortcuts", "keyboard"),
                      catalogStep("sw.general", "General Shortcuts", "gearshape.fill"),
                      catalogStep("sw.open", "Open Settings Windows", "rectangle.on.rectangle")})
              .note("Requires Settings Windows On (Settings Window & Menu… in Appearance → Interface Theme)."_t));
  s.add(ItemDraft("slices.openPaths", "Four Ways to Open the Hub"_t, "arrow.triangle.branch",
                  "Open Settings Sections from the system tray (when enabled in Appearance → Interface Theme → Settings "
                  "Window & Menu… → Settings in the system tray), the floating toolkit button (when enabled in "
                  "Appearance → Interface Theme → Settings Window & Menu… → On-Screen Toolkit → Show Settings picker on "
                  "toolbar), the "_t +
                      c.shortcut("show_settings_popout_launcher") +
                      " keyboard shortcut (always), Keyboard Shortcuts → Open Settings Sections… (always), or "
                      "Appearance → Interface Theme → Settings Window & Menu… → Opening the Settings window → Open "
                      "Settings Sections… (always)."_t)
            .steps({catalogStep("op.menuBar", "System Tray", "menubar.rectangle"),
                    catalogStep("op.toolkit", "Floating Toolkit", "square.grid.2x2"),
                    catalogStep("op.hotkey", "Keyboard Shortcuts", "keyboard"),
                    catalogStep("op.settingsWindowMenu", "Settings Window & Menu…", "macwindow.on.rectangle")})
            .note("Tray menu row requires Appearance → Interface Theme → Settings Window & Menu… → Settings in the "
                  "system tray with Settings Sections only or Both. Toolkit button requires Appearance → Interface "
                  "Theme → Settings Window & Menu… → On-Screen Toolkit → Show Settings picker on toolbar."_t)
            .diagram(G::featureNavSettingsSections, "hubAppBehaviorButton"));
  s.add(ItemDraft("slices.removeQuillora", "Remove Quillora"_t, "trash",
                  "Deletes the application and its data from this computer and cannot be undone. The Remove Quillora "
                  "card is on Support and also under Settings Sections → Settings Slices → Support; Uninstall Quillora "
                  "starts a confirmation sequence. The features guide offers no shortcut to uninstall."_t)
            .steps({catalogStep("rss.menuBar", "System Tray", "menubar.rectangle"),
                    catalogStep("rss.settings", "Settings", "gearshape"),
                    catalogStep("rss.support", "Support", "lifepreserver.fill"),
                    catalogStep("rss.remove", "Remove Quillora", "trash")})
            .note("Also available as a settings slice in Settings Sections → Settings Slices → Support."_t)
            .diagram(G::featureNavSettingsSections, "hubSlices"));
  return catalogSection("history.settingsSlices", "Settings & Slices", "macwindow.on.rectangle", FeatureAccent::indigo,
                        "Jump to any Settings tab or open a single settings card in its own window."_t, s.items());
}

QList<FeatureAccessStep> exploreFeaturesSteps(const char* prefix, std::initializer_list<FeatureAccessStep> rest) {
  const QByteArray p(prefix);
  QList<FeatureAccessStep> steps{catalogStep(p + ".settings", "Settings", "gearshape"),
                                 catalogStep(p + ".support", "Support", "lifepreserver.fill"),
                                 catalogStep(p + ".application", "Application", "sparkles"),
                                 catalogStep(p + ".explore", "Explore Features", "list.bullet.rectangle")};
  steps << QList<FeatureAccessStep>(rest);
  return steps;
}

}  // namespace

QList<QuilloraFeatureSection> historySections(const CatalogContext& context) {
  return {recentCapturesSection(), settingsSlicesSection(context)};
}

QList<QuilloraFeatureSection> guideSections(const CatalogContext&) {
  SectionItems s;
  s.add(ItemDraft("guide.keywordSearch", "Keyword Search"_t, "magnifyingglass",
                  "The Search features field at the top of the guide finds capabilities by name, keyword or setting "
                  "area. Results group into feature articles, navigation diagrams and related guides, and engine "
                  "badges show which recording engine a result applies to or that it is not available on the current "
                  "engine. Clicking a result (or Show in guide) scrolls the guide to the matching article and briefly "
                  "highlights it; diagram and related-guide hits open their navigation window directly."_t)
            .steps(exploreFeaturesSteps("gks", {catalogStep("gks.search", "Search features", "magnifyingglass")})));
  s.add(ItemDraft("guide.showMeWhere", "Show Me Where Navigation Diagrams"_t, "map",
                  "Many articles have a Show me where button that opens a step-by-step navigation diagram (reaching a "
                  "settings card, enabling a buried menu item, finding recording options). The diagram highlights the "
                  "relevant step when opened from search or from the article, and related links at the bottom of a "
                  "diagram jump to companion maps."_t)
            .steps(exploreFeaturesSteps("gmw", {catalogStep("gmw.article", "Feature article", "doc.text"),
                                                catalogStep("gmw.showMeWhere", "Show me where", "map")}))
            .diagram(G::featureNavSettingsSections, "intro"));
  return {catalogSection("guide.usingThisGuide", "Using This Guide", "book.pages", FeatureAccent::teal,
                         "Search this catalog and open step-by-step navigation diagrams to find any Quillora feature."_t,
                         s.items())};
}
