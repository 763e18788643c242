/*
 * Bundles references to the plug-in's current records without copying them, so later changes to a
 * record show through the bundle.
 */
#include "draw/profile_records.h"

#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/line_definitions.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"

namespace chvt {

ProfileRecords CurrentProfileRecords() {
    return {currentDisplaySettings, currentElementDefinitions, currentLineDefinitions, profileData, profileMeasures};
}

}  // namespace chvt
