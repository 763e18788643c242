#pragma once

#include <string>
#include <system_error>

namespace cad {

// Why an operation of the system failed (an errno value), in German for the
// user: the C library's own texts are English, or in whatever language the
// environment's locale gives. An error without a text of its own is named
// by its number and the library's text.
std::string SystemErrorText(int error);
// The same for an error code of std::filesystem (other categories keep
// their own message).
std::string SystemErrorText(const std::error_code& error);

}  // namespace cad
