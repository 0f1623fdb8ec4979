/*
 * Splits one command's arguments into positional ones, counted flags and per-option value lists;
 * Value and Values read the lists back.
 */
#include "cli.h"

#include <algorithm>

namespace orrindale::cli {

Args::Args(const std::vector<std::string>& argv, const std::vector<std::string>& flags,
           const std::vector<std::string>& valued) {
    auto known = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        // Only arguments longer than two characters that start with "--" are options; a bare "--"
        // or "-x" is kept as positional.
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            std::string name = a.substr(2);
            std::string value;
            bool inlineValue = false;
            if (auto eq = name.find('='); eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                inlineValue = true;
            }
            // A flag given with "=value" is not taken as a flag. It is accepted only if the same
            // name is also a valued option, and is otherwise an unknown option.
            if (known(flags, name) && !inlineValue) {
                ++flags_[name];
            } else if (known(valued, name)) {
                if (!inlineValue) {
                    if (i + 1 >= argv.size()) throw UsageError("option --" + name + " needs a value");
                    // The next argument is taken as the value even when it starts with "--".
                    value = argv[++i];
                }
                values_[name].push_back(value);
            } else {
                throw UsageError("unknown option " + a);
            }
        } else {
            positional_.push_back(a);
        }
    }
}

std::string Args::Value(const std::string& name, const std::string& fallback) const {
    auto it = values_.find(name);
    // The last value given wins; for example, "--limit 3 --limit 5" gives "5".
    return it == values_.end() || it->second.empty() ? fallback : it->second.back();
}

std::vector<std::string> Args::Values(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? std::vector<std::string>{} : it->second;
}

}  // namespace orrindale::cli
