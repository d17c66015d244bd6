// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/pseudo_file_system.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace velmor {

std::string pseudoFileSystemOf(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return {};
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) return {};
    absolute = absolute.lexically_normal();
    std::string text = absolute.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    std::vector<std::string> forms{text};
    // A link elsewhere that leads into one counts too: the nearest part of
    // the path that exists (a file to be saved does not yet) is resolved.
    fs::path existing = absolute;
    while (!fs::exists(existing, ec) && existing != existing.root_path())
        existing = existing.parent_path();
    const fs::path canonical = fs::canonical(existing, ec);
    if (!ec && !canonical.empty()) forms.push_back(canonical.string());
    for (const std::string& form : forms)
        for (std::string_view root : {"/proc", "/sys", "/dev"}) {
            if (form == root ||
                (form.size() > root.size() && form.compare(0, root.size(), root) == 0 &&
                 form[root.size()] == '/'))
                return std::string(root);
        }
    return {};
}

}  // namespace velmor
