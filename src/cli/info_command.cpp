#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>

#include "cli.h"
#include "core/aces/data_provider.h"

namespace orrindale::cli {

namespace {

// Length of the valid UTF-8 sequence at the start of s, 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (s.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

// A text from the file as a terminal can show it: bytes that are not UTF-8, and control
// characters (NUL, escape ...) but the tab, are written as \xHH. The error excerpt is raw
// source text and may hold anything.
std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8SequenceLength(text.substr(i));
        if (length == 0 || (length == 1 && ((c < 0x20 && c != '\t') || c == 0x7F))) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

void PrintSection(std::ostream& out, const char* title, const std::vector<std::string>& lines) {
    out << title << " (" << lines.size() << "):\n";
    for (const auto& line : lines) out << "  " << Printable(line) << '\n';
}

}  // namespace

int RunInfo(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args(argv, HelpOf("info"));
    if (args.Positional().size() != 1) throw UsageError("info needs exactly one FILE");
    const std::string& file = args.Positional()[0];

    DataProvider provider;
    provider.SetIncludeOnlyApps(args.Flag("apps-only"));
    try {
        provider.Load(file);
    } catch (const std::exception& e) {
        err << "orrindale-cli: " << e.what() << '\n';
        return 1;
    }

    if (args.Flag("json")) {
        nlohmann::json j;
        j["records"] = provider.Count();
        j["header"] = provider.HeaderValues();
        j["footer"] = provider.FooterValues();
        j["errors"] = provider.Errors();
        j["digital_assets"] = provider.DigitalAssets().size();
        j["load_seconds"] = provider.LoadTime();
        // Texts from the file may hold bytes that are not UTF-8; show them as U+FFFD.
        out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        return 0;
    }
    out << "File: " << file << '\n';
    out << "Records: " << provider.Count() << '\n';
    out << "Digital assets: " << provider.DigitalAssets().size() << '\n';
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", provider.LoadTime());
    out << "Load time: " << seconds << " s\n";
    PrintSection(out, "Header", provider.HeaderValues());
    PrintSection(out, "Footer", provider.FooterValues());
    PrintSection(out, "Errors", provider.Errors());
    return 0;
}

}  // namespace orrindale::cli
