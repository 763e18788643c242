#pragma once

// The platform's file filter strings in the form Qt's file dialog takes.

#include <QString>
#include <QStringList>

#include <string_view>

namespace cad {

// "Profile (*.txt,*.dat)|*.txt;*.dat|" becomes one Qt name filter per pair,
// "Profile (*.txt,*.dat) (*.txt *.dat)": shown with the dialog's
// HideNameFilterDetails option, the user reads the description exactly as
// given while Qt matches the patterns. A description without patterns ends
// the list; an empty filter string gives "*".
QStringList QtNameFilters(std::string_view platformFilter);

// "*.txt", ".txt" or "txt" as Qt's default suffix "txt"; empty for "*" or "*.*".
QString DefaultSuffix(std::string_view defaultExtension);

}  // namespace cad
