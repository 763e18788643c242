#pragma once
// The plug-in's resources: the settings dialog's template, the logo, the
// icons and the cursors of the preview, registered as resources of the
// plug-in's module.

#include "resources/resource_ids.h"

#include "cadhost/ui/dialog_template.h"
#include "cadhost/ui/resources.h"

namespace chvt {

// Registers every resource for module (the plug-in's own handle, given at
// load). Registering again replaces them.
void RegisterPluginResources(cad::ModuleHandle module);
// Forgets them again (at unload).
void RemovePluginResources(cad::ModuleHandle module);

// Template 201: "Einstellungen für Profildarstellung".
cad::DialogTemplate SettingsDialogTemplate();

}  // namespace chvt
