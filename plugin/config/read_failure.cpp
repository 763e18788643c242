#include "config/read_failure.h"

namespace chvt {

bool Fail(ReadFailure* failure, std::string file, int line, std::string reason) {
    if (failure) *failure = ReadFailure{std::move(file), line, std::move(reason)};
    return false;
}

}  // namespace chvt
