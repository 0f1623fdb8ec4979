/*
 * Runs the view command, which opens a file through OpenView and prints the view as tab-separated
 * text. It writes a heading line, then one line per row, hiding columns without data when
 * --hide-empty is given and stopping after --limit rows.
 */
#include <vector>

#include "cli.h"
#include "view_setup.h"

namespace orrindale::cli {

namespace {

// Tabs and line breaks inside a cell would break the tab-separated shape.
std::string CellForTsv(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

int RunView(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args(argv, HelpOf("view"));
    if (args.Positional().size() != 1) throw UsageError("view needs exactly one FILE");
    // -1 means no limit; --limit 0 prints only the heading line.
    long long limit = -1;
    if (args.Has("limit")) {
        try {
            limit = std::stoll(args.Value("limit"));
        } catch (const std::exception&) {
            throw UsageError("--limit needs a number");
        }
        if (limit < 0) throw UsageError("--limit needs a number of 0 or more");
    }
    auto session = OpenView(args, args.Positional()[0], err);
    ViewController& controller = *session->controller;
    for (const auto& line : session->provider.Errors()) err << "orrindale-cli: " << line << '\n';

    std::vector<int> columns;
    // Columns are numbered from 1 here, while rows passed to GetCellText start at 0.
    for (int col = 1; col <= controller.ColumnCount(); ++col)
        if (!args.Flag("hide-empty") || controller.ColumnHasData(col)) columns.push_back(col);

    for (std::size_t i = 0; i < columns.size(); ++i)
        out << (i ? "\t" : "") << controller.GetColumnHeading(columns[i]);
    out << '\n';
    int rows = controller.RowCount();
    // The cast only happens when limit is below the int row count, so the value fits.
    if (limit >= 0 && limit < rows) rows = static_cast<int>(limit);
    for (int row = 0; row < rows; ++row) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            out << (i ? "\t" : "") << CellForTsv(controller.GetCellText(row, columns[i]));
        out << '\n';
    }
    return 0;
}

}  // namespace orrindale::cli
