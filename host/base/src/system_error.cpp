/*
 * Turns system error numbers into short German texts for messages. The overload for an error_code
 * hands errno-like values to the one for a plain number and leaves other categories to their own
 * message. Several texts are phrases without a subject, such as "ist ein Ordner", so they read
 * properly only after the name of the file concerned.
 */
#include "cadhost/base/system_error.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace cad {

std::string SystemErrorText(int error) {
    // The std::errc constants have the values of the errno macros, so the number can be cast
    // directly. A case added here needs a value of its own on the platform, since two equal case
    // values do not compile.
    switch (static_cast<std::errc>(error)) {
        case std::errc::no_such_file_or_directory:
            return "Datei oder Ordner nicht vorhanden";
        case std::errc::permission_denied:
        case std::errc::operation_not_permitted:
            return "keine Berechtigung";
        case std::errc::no_space_on_device:
            return "kein Platz mehr auf dem Datenträger";
        case std::errc::read_only_file_system:
            return "der Datenträger ist schreibgeschützt";
        case std::errc::is_a_directory:
            return "ist ein Ordner";
        case std::errc::not_a_directory:
            return "ein Teil des Pfades ist kein Ordner";
        case std::errc::filename_too_long:
            return "der Name ist zu lang";
        case std::errc::io_error:
            return "Ein-/Ausgabefehler des Datenträgers";
        case std::errc::too_many_files_open:
        case std::errc::too_many_files_open_in_system:
            return "zu viele offene Dateien";
        case std::errc::not_enough_memory:
            return "nicht genug Speicher";
        case std::errc::file_exists:
            return "ist schon vorhanden";
        case std::errc::file_too_large:
            return "die Datei ist zu groß";
        case std::errc::device_or_resource_busy:
        case std::errc::text_file_busy:
            return "wird gerade benutzt";
        case std::errc::too_many_symbolic_link_levels:
            return "zu viele verkettete symbolische Verknüpfungen";
        case std::errc::cross_device_link:
            return "liegt auf einem anderen Datenträger";
        case std::errc::invalid_argument:
            return "ungültiger Name oder ungültige Angabe";
        default:
            break;
    }
#ifdef EDQUOT
    // std::errc has no name for an exceeded quota, and not every platform defines the macro, hence
    // the test outside the switch.
    if (error == EDQUOT) return "das Speicherkontingent ist erschöpft";
#endif
    // The number is kept beside the system's text so that an unlisted error can still be
    // identified.
    return "Systemfehler " + std::to_string(error) + " (" + std::strerror(error) + ")";
}

std::string SystemErrorText(const std::error_code& error) {
    // On POSIX systems both categories carry errno values; a number of another category could mean
    // something else entirely.
    if (error.category() == std::generic_category() || error.category() == std::system_category())
        return SystemErrorText(error.value());
    return error.message();
}

}  // namespace cad
