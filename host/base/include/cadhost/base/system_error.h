#pragma once

// Why a call of the operating system failed, in the host's own words: the C
// library's texts follow the user's locale (English on most machines), the
// host's messages are German.
//
//     "Zeichnung nicht gespeichert: plan.dxf: " + SystemErrorText(errno)

#include <string>
#include <system_error>

namespace cad {

// "Kein Platz mehr auf dem Datenträger" for ENOSPC, ...; an error without a
// text of its own is named by its number ("Systemfehler 122").
std::string SystemErrorText(int errorNumber);
std::string SystemErrorText(const std::error_code& error);

}  // namespace cad
