// A settings file's bytes through the settings loader: every typed value, the saved sorts restored
// onto each layout's columns, then a save and a second load, which must give the same values back
// without a complaint about the file.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "core/refdb/lookup_value.h"
#include "core/settings/app_settings.h"
#include "core/view/sort_definition.h"
#include "core/view/view_config.h"
#include "fuzz_support.h"

namespace {

using namespace orrindale;
namespace fs = std::filesystem;

const char* const kHeadings[] = {"Make", "Part Type", "Part_Type", "Years", "", "Notes"};

// Every value the program reads from the settings, as one text to compare two loads by.
std::string ReadEverything(const AppSettings& settings) {
    std::string all = settings.VehicleDatabase() + '\n' + settings.PartTypeDatabase() + '\n' +
                      settings.TextFilePath() + '\n' + settings.FontName() + '\n' +
                      std::to_string(settings.FontSize()) + '\n' + settings.MissingValueFormat() + '\n' +
                      FormatMissingValue(settings.MissingValueFormat(), -12345) + '\n';
    for (bool flag : {settings.BoldHeadFlag(), settings.RemovePositionNA(), settings.AppsOnly(),
                      settings.DisableModelLogicFlag()})
        all += flag ? '1' : '0';
    for (const char* heading : kHeadings) all += ' ' + std::to_string(settings.GetSavedWidth(heading));
    for (bool second : {false, true}) {
        auto saved = settings.GetSavedSort(second);
        if (!saved) continue;
        for (int mode : {ViewConfig::kStandard, ViewConfig::kSeparate, ViewConfig::kReport}) {
            if ((mode != ViewConfig::kStandard) != second) continue;
            SortDefinition sort(ViewConfig(mode).ColumnNames());
            sort.RestoreSort(*saved);
            for (const SortColumn& c : sort.GetSortColumns())
                all += ' ' + std::to_string(c.Column) + (c.Descending ? "-" : "+");
            all += sort.FreezeColumns() ? " frozen" : "";
            sort.StoreSort().dump();
        }
    }
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path base = fs::path(fuzz::ScratchDir()) / "settings";
    const fs::path folder = SettingsFile::SettingsFolder(base.string());
    fs::remove_all(base);
    fs::create_directories(folder);
    fuzz::WriteFile((folder / AppSettings::kFileName).string(), data, size);
    try {
        std::string before;
        {
            AppSettings settings(base.string());
            before = ReadEverything(settings);
            settings.SetFontSize(settings.FontSize());  // any change makes Save write the file
            try {
                settings.Save();
            } catch (const SettingsError&) {
                return 0;  // a text that is not UTF-8 cannot be written back
            }
        }
        AppSettings reloaded(base.string());
        if (!reloaded.LoadMessage().empty())
            fuzz::Crash("a saved file loads with: " + reloaded.LoadMessage());
        if (ReadEverything(reloaded) != before) fuzz::Crash("a saved file loads with other values");
    } catch (const std::exception& e) {
        fuzz::Crash(std::string("exception of an unexpected type: ") + e.what());
    }
    return 0;
}
