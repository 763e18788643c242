#include "cadhost/base/reason.h"

#include <fmt/args.h>
#include <fmt/format.h>

namespace cad {

std::string Reason::in(Language language) const {
    if (!wording_) return {};
    fmt::dynamic_format_arg_store<fmt::format_context> arguments;
    for (const std::string& value : values_) arguments.push_back(value);
    try {
        return fmt::vformat(wording_->in(language), arguments);
    } catch (const fmt::format_error&) {
        // Wordings are checked to name as many values in both languages; a
        // table entry given too few values still says its words.
        return wording_->in(language);
    }
}

}  // namespace cad
