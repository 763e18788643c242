#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cadhost/base/wording.h"

namespace cad {

// Why something failed, kept as its wording and the values it names, and said
// in a language only when it is shown: the host shows it in German, tiefmark
// in the user's language. Readers make their reasons from the wordings of
// their tables ("the file holds {} items, ..." with the count).
class Reason {
public:
    Reason() = default;

    template <typename... Values>
    explicit Reason(const Wording& wording, const Values&... values) : wording_(wording), values_{Text(values)...} {}

    // The reason in `language`, starting in lower case; empty for no reason.
    std::string in(Language language) const;

    bool empty() const { return !wording_; }
    // The wording it is made from; only for a reason that is not empty.
    const Wording& wording() const { return *wording_; }
    const std::vector<std::string>& values() const { return values_; }

private:
    template <typename Value>
    static std::string Text(const Value& value) {
        // Whole numbers as they are; reals are written by the reader (FormatReal), never here.
        if constexpr (std::is_integral_v<Value>) {
            return std::to_string(value);
        } else {
            return std::string(std::string_view(value));
        }
    }

    std::optional<Wording> wording_;
    std::vector<std::string> values_;
};

}  // namespace cad
