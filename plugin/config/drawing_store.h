#pragma once

#include "config/display_settings.h"
#include "config/element_definitions.h"

namespace cad {
class Database;
}

namespace chvt {

// What a drawing remembers of the profiles made in it: the display settings
// and most of the element definitions, as two extension records in the
// dictionary "CHVT_Applications" of the drawing's named objects dictionary.
//
// The readers overlay the record item by item and stop at the first item of
// an unexpected kind (false); what was taken before stays. The writers create
// the dictionary and the record when needed and replace the record's items.

inline constexpr const char* kApplicationsDictionary = "CHVT_Applications";
inline constexpr const char* kDefinitionsRecord = "CHVT_Profiles_General";
inline constexpr const char* kSettingsRecord = "CHVT_Profiles_Settings";
inline constexpr const char* kStoredRecordVersion = "Version_1.0";
inline constexpr const char* kWriteFailedMessage = "\nFehler beim Schreiben der Daten in die Zeichnung.";

// On the host's working drawing.
bool ReadSettingsFromDrawing(DisplaySettings& settings);
bool WriteSettingsToDrawing(const DisplaySettings& settings);
bool ReadDefinitionsFromDrawing(ElementDefinitions& definitions);
bool WriteDefinitionsToDrawing(const ElementDefinitions& definitions);

// The same on a given drawing. The writers give false when the drawing
// refused the data; the message is then the caller's to print.
bool ReadSettingsFromDrawing(const cad::Database& drawing, DisplaySettings& settings);
bool StoreSettingsInDrawing(cad::Database& drawing, const DisplaySettings& settings);
bool ReadDefinitionsFromDrawing(const cad::Database& drawing, ElementDefinitions& definitions);
bool StoreDefinitionsInDrawing(cad::Database& drawing, const ElementDefinitions& definitions);

}  // namespace chvt
