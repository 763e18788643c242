/*
 * Keeps registry keys in one sorted map per hive and hands out Key objects that refer to them by
 * hive index and lower-case path. A Key holds no data of its own, so what it writes is at once
 * visible to Value, Contents and other open keys, and it must not outlive its registry. Paths and
 * names are lower-cased before each lookup. OpenForRead and Create ask Fails first, while the
 * set-up and inspection methods go straight to the maps.
 */
#include "memory_registry.h"

#include "cadhost/base/strings.h"

namespace veltrup::testing {

using cad::Utf16Length;

class MemoryRegistry::Key : public RegistryKey {
public:
    Key(MemoryRegistry& registry, int hive, std::string path, bool writable)
        : registry_(registry), hive_(hive), path_(std::move(path)), writable_(writable) {}

    std::optional<std::string> SubKeyName(std::size_t index) override {
        // The trailing separator keeps a sibling such as "software\test2" from passing as a child
        // of "software\test".
        const std::string prefix = path_ + "\\";
        std::size_t seen = 0;
        for (const auto& [path, data] : registry_.hives_[hive_]) {
            if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) continue;
            // A further separator means a grandchild or deeper, which does not count towards the
            // index.
            if (path.find('\\', prefix.size()) != std::string::npos) continue;
            if (seen++ == index) return data.name.substr(data.name.rfind('\\') + 1);
        }
        return std::nullopt;
    }

    std::optional<std::string> QueryText(std::string_view name, std::size_t maxChars) override {
        // at() throws if the key has gone since it was opened, for example after the registry was
        // assigned anew.
        const KeyData& data = registry_.hives_[hive_].at(path_);
        const auto found = data.values.find(cad::ToAsciiLower(name));
        if (found == data.values.end()) return std::nullopt;
        const auto* text = std::get_if<std::string>(&found->second);
        // A number counts as absent, and so does a text longer than maxChars; a text of exactly
        // maxChars is returned.
        if (!text || Utf16Length(*text) > maxChars) return std::nullopt;
        return *text;
    }

    bool SetText(std::string_view name, std::string_view value) override {
        if (!writable_) return false;
        registry_.hives_[hive_].at(path_).values[cad::ToAsciiLower(name)] = std::string(value);
        return true;
    }

    bool SetDword(std::string_view name, std::uint32_t value) override {
        if (!writable_) return false;
        registry_.hives_[hive_].at(path_).values[cad::ToAsciiLower(name)] = value;
        return true;
    }

private:
    MemoryRegistry& registry_;
    int hive_;
    std::string path_;  // lower case
    bool writable_;
};

RegistryResult MemoryRegistry::OpenForRead(RegistryHive hive, std::string_view path,
                                           std::unique_ptr<RegistryKey>& key) {
    // Failure is asked for before existence, so a failing key reports Failed even if it was never
    // added. The caller's key stays unchanged unless the result is Ok.
    if (Fails(hive, path)) return RegistryResult::Failed;
    if (!HasKey(hive, path)) return RegistryResult::NotFound;
    key = std::make_unique<Key>(*this, Index(hive), cad::ToAsciiLower(path), false);
    return RegistryResult::Ok;
}

RegistryResult MemoryRegistry::Create(RegistryHive hive, std::string_view path, std::unique_ptr<RegistryKey>& key) {
    // Counted before the failure check, so zero means that no creation was even tried.
    ++createCalls;
    if (Fails(hive, path)) return RegistryResult::Failed;
    AddKey(hive, path);
    key = std::make_unique<Key>(*this, Index(hive), cad::ToAsciiLower(path), true);
    return RegistryResult::Ok;
}

void MemoryRegistry::AddKey(RegistryHive hive, std::string_view path) {
    // Parents first, as the platform's registry has them.
    for (std::size_t end = path.find('\\');; end = path.find('\\', end + 1)) {
        // For "A\B\C" the passes add "A", "A\B" and "A\B\C"; in the last one end is npos and
        // substr gives the whole path.
        const std::string_view part = path.substr(0, end);
        // try_emplace leaves an existing key alone, with its values and the spelling it was first
        // created with.
        hives_[Index(hive)].try_emplace(cad::ToAsciiLower(part), KeyData{std::string(part), {}});
        if (end == std::string_view::npos) break;
    }
}

void MemoryRegistry::SetValue(RegistryHive hive, std::string_view path, std::string_view name, RegistryValue value) {
    AddKey(hive, path);
    hives_[Index(hive)].at(cad::ToAsciiLower(path)).values[cad::ToAsciiLower(name)] = std::move(value);
}

bool MemoryRegistry::HasKey(RegistryHive hive, std::string_view path) const {
    return hives_[Index(hive)].contains(cad::ToAsciiLower(path));
}

// Null stands for a missing key as well as a missing value. The pointer leads into the map and is
// good only as long as that entry exists.
const RegistryValue* MemoryRegistry::Value(RegistryHive hive, std::string_view path, std::string_view name) const {
    const auto key = hives_[Index(hive)].find(cad::ToAsciiLower(path));
    if (key == hives_[Index(hive)].end()) return nullptr;
    const auto value = key->second.values.find(cad::ToAsciiLower(name));
    return value == key->second.values.end() ? nullptr : &value->second;
}

void MemoryRegistry::FailKey(RegistryHive hive, std::string_view path) {
    // Only this exact path fails; parents and sub-keys still open.
    failing_.emplace(Index(hive), cad::ToAsciiLower(path));
}

bool MemoryRegistry::Fails(RegistryHive hive, std::string_view path) const {
    return failing_.contains({Index(hive), cad::ToAsciiLower(path)});
}

}  // namespace veltrup::testing
