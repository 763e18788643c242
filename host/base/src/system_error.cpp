#include "cadhost/base/system_error.h"

#include <cerrno>

namespace cad {

std::string SystemErrorText(int errorNumber) {
    switch (errorNumber) {
        case 0:
            return "kein Fehler gemeldet";
        case ENOENT:
            return "Datei oder Ordner nicht gefunden";
        case EACCES:
        case EPERM:
            return "Zugriff verweigert";
        case ENOSPC:
            return "Kein Platz mehr auf dem Datenträger";
#ifdef EDQUOT
        case EDQUOT:
            return "Speicherkontingent erschöpft";
#endif
        case EROFS:
            return "Der Datenträger ist schreibgeschützt";
        case EISDIR:
            return "Es ist ein Ordner";
        case ENOTDIR:
            return "Ein Teil des Pfads ist kein Ordner";
        case EEXIST:
            return "Die Datei gibt es schon";
        case ENOTEMPTY:
            return "Der Ordner ist nicht leer";
        case ENAMETOOLONG:
            return "Der Name ist zu lang";
        case ELOOP:
            return "Zu viele symbolische Verknüpfungen";
        case EFBIG:
            return "Die Datei ist zu groß";
        case EIO:
            return "Ein-/Ausgabefehler";
        case EMFILE:
        case ENFILE:
            return "Zu viele offene Dateien";
        case ENOMEM:
            return "Nicht genug Arbeitsspeicher";
        case EBUSY:
            return "Gerät oder Datei belegt";
        case EXDEV:
            return "Verschieben über Dateisystemgrenzen nicht möglich";
        case EINVAL:
            return "Ungültiges Argument";
        case EINTR:
            return "Unterbrochen";
        case EAGAIN:
            return "Vorübergehend nicht verfügbar";
        default:
            return "Systemfehler " + std::to_string(errorNumber);
    }
}

std::string SystemErrorText(const std::error_code& error) {
    if (error.category() == std::generic_category() || error.category() == std::system_category())
        return SystemErrorText(error.value());
    return error.message();
}

}  // namespace cad
