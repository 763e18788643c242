#include "config/read_failure.h"

#include "cadhost/base/paths.h"

namespace chvt {

bool Fail(ReadFailure* failure, std::string file, int line, cad::Reason reason) {
    if (failure) *failure = ReadFailure{std::move(file), line, std::move(reason)};
    return false;
}

std::string Describe(const ReadFailure& failure, cad::Language language) {
    // The readers build paths with '\'; show them as this system writes them.
    std::string message = cad::ToNativePath(failure.file).string();
    if (failure.line > 0) message.append(1, ':').append(std::to_string(failure.line));
    return message.append(": ").append(failure.reason.in(language));
}

}  // namespace chvt
