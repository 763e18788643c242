/*
 * Converts between numbers and dialog label text and picks the kilometre text to show.
 */
#include "dialog/label_format.h"

#include <algorithm>

#include "cadhost/base/numbers.h"
#include "cadhost/editor/session.h"
#include "cadhost/text/real_format.h"
#include "config/display_settings.h"
#include "profile/profile_data.h"

namespace chvt {

namespace {

constexpr int kDecimalMode = 2;
constexpr int kMaxDecimals = 8;

// Sets the working drawing's DIMZIN for one conversion and restores it.
class DimzinScope {
public:
    // Without a session drawing_ stays null, and neither constructor nor destructor touches a
    // drawing.
    explicit DimzinScope(int value) {
        if (cad::Session* session = cad::Session::current()) {
            drawing_ = &session->database();
            previous_ = drawing_->dimzin();
            drawing_->setDimzin(value);
        }
    }
    ~DimzinScope() {
        if (drawing_) drawing_->setDimzin(previous_);
    }
    DimzinScope(const DimzinScope&) = delete;
    DimzinScope& operator=(const DimzinScope&) = delete;

private:
    cad::Database* drawing_ = nullptr;
    int previous_ = 0;
};

}  // namespace

std::string FormatLabelNumber(double value, int decimals) {
    // Has to be a named object: a temporary would restore DIMZIN before the conversion runs. With
    // it, 12.5 at two decimals gives "12.50".
    const DimzinScope dimzin(0);
    return cad::RealToString(value, kDecimalMode, std::clamp(decimals, 0, kMaxDecimals), 0);
}

double ReadLabelNumber(std::string_view text) { return cad::LeadingReal(text); }

// The result refers into one of the two arguments, so both must outlive it and stay unchanged
// while it is used.
const std::string& KilometreShown(const DisplaySettings& settings, const ProfileData& profile) {
    return settings.kilometerText.empty() ? profile.kilometre : settings.kilometerText;
}

}  // namespace chvt
