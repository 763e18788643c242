#pragma once

// Two DXF texts compared group by group: the first group that differs, with
// its number and the groups around it, or nothing when they are the same.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct DxfGroup {
    std::string code;
    std::string value;
};

inline std::vector<DxfGroup> DxfGroups(std::string_view text) {
    std::vector<DxfGroup> groups;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) groups.push_back({lines[i], lines[i + 1]});
    return groups;
}

// Success when both texts hold the same groups in the same order.
inline ::testing::AssertionResult SameDxfGroups(std::string_view expected, std::string_view actual) {
    const std::vector<DxfGroup> a = DxfGroups(expected), b = DxfGroups(actual);
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < common && a[i].code == b[i].code && a[i].value == b[i].value) ++i;
    if (i == common && a.size() == b.size()) return ::testing::AssertionSuccess();
    std::ostringstream out;
    out << "the drawings differ at group " << i << " (of " << a.size() << " and " << b.size() << ")\n";
    const std::size_t from = i >= 6 ? i - 6 : 0;
    for (std::size_t k = from; k < std::min(i + 4, std::max(a.size(), b.size())); ++k) {
        out << (k == i ? "> " : "  ");
        out << (k < a.size() ? a[k].code + " " + a[k].value : std::string("(end)"));
        out << "   |   ";
        out << (k < b.size() ? b[k].code + " " + b[k].value : std::string("(end)")) << "\n";
    }
    return ::testing::AssertionFailure() << out.str();
}

}  // namespace testing_support
