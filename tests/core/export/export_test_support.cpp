/*
 * Implements test helpers for the export code: an in-memory grid that exporters read as a
 * GridSource, parsers that read CSV and tab-delimited output back into rows, and a reader that
 * unzips a written workbook into an XlsxBook. ReadXlsx opens the archive and parses each XML part
 * into a small Node tree with expat. It resolves the first sheet through the workbook
 * relationships, looks up shared strings by index, and collects the style tables that the XlsxBook
 * accessors later index by a cell's style number. A missing part, bad XML or out-of-range index
 * raises an exception, so a test fails instead of reading partial data.
 */
#include "export_test_support.h"

#include <cstdlib>
#include <memory>

#include <expat.h>
#include <zip.h>

namespace orrindale::test {

// ---------------------------------------------------------------------------------------------
// FakeGrid

FakeGrid::FakeGrid(std::vector<std::string> headings, std::vector<std::vector<std::string>> rows)
    : rows_(std::move(rows)) {
    // Data columns are numbered from 1, so column i+1 gets heading i and a width that grows by 10
    // per column: with three headings the widths are 64, 74 and 84, and order starts as 1, 2, 3.
    for (std::size_t i = 0; i < headings.size(); ++i) {
        columns_.push_back({headings[i], 64.0 + 10.0 * static_cast<double>(i), true});
        order.push_back(static_cast<int>(i) + 1);
    }
}

// Walks order rather than column numbers, so a test that rearranges order changes the sequence;
// hidden columns are dropped, and a number outside 1..headings count throws out_of_range from at.
std::vector<int> FakeGrid::VisibleColumns() {
    std::vector<int> visible;
    for (int col : order)
        if (columns_.at(static_cast<std::size_t>(col - 1)).visible) visible.push_back(col);
    return visible;
}

std::string FakeGrid::CellText(int row, int col) {
    // Counted before the failure check, so a read that throws still shows in cellReads.
    ++cellReads;
    // The injected failure comes before the lookup, so it throws even for a row beyond the data.
    if (row == throwAtRow) throw std::runtime_error("lookup failed at row " + std::to_string(row));
    // Rows are indexed from 0 and data columns from 1; either out of range throws out_of_range.
    return rows_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(col - 1));
}

std::string FakeGrid::Fingerprint(int row) {
    // A stand-in digest: 32 lower-case hexadecimal digits that differ per row.
    static const char* digits = "0123456789abcdef";
    std::string text(32, '0');
    // The value depends only on row; the loop fills the 32 digits from the right with its low four
    // bits, advancing value by a multiply-add between digits.
    unsigned value = static_cast<unsigned>(row) * 2654435761u + 12345u;
    for (int i = 31; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = digits[value & 15];
        value = value * 1103515245u + 12345u;
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// CSV and tab-delimited text

std::vector<CsvRow> ParseCsv(const std::string& text) {
    // Passes CrLfOnly so CR LF is the only accepted line end, as the header says the exports write
    // every record.
    return csv::ReadRecords(text, csv::LineEnds::CrLfOnly);
}

// Drops each field's quoting flag and keeps only the texts, for comparing against plain string
// tables.
std::vector<std::vector<std::string>> CsvTexts(const std::vector<CsvRow>& rows) {
    std::vector<std::vector<std::string>> texts;
    for (const auto& row : rows) {
        std::vector<std::string> line;
        for (const auto& field : row) line.push_back(field.text);
        texts.push_back(std::move(line));
    }
    return texts;
}

std::vector<std::vector<std::string>> ParseTsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    // An empty text gives no rows; each pass consumes one line and its CR LF, so start lands
    // exactly on the next line or the end.
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        // A last line without CR LF is refused rather than read: "a\tb" alone throws.
        if (end == std::string::npos) throw std::runtime_error("line not ended by CR LF");
        std::string line = text.substr(start, end - start);
        // A lone CR or LF before the CR LF would be a line break written inside a field.
        if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos)
            throw std::runtime_error("line break inside a line");
        std::vector<std::string> fields;
        std::size_t from = 0;
        // Splits at every tab and keeps empty fields: "a\t\tb" gives a, empty, b, and an empty
        // line gives one empty field.
        for (;;) {
            std::size_t tab = line.find('\t', from);
            fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
        rows.push_back(std::move(fields));
        start = end + 2;
    }
    return rows;
}

// ---------------------------------------------------------------------------------------------
// Workbook reader

namespace {

// A minimal element tree: each node holds its name, its attributes, and the character data that
// arrived while it was the innermost open element; children own their subtrees.
struct Node {
    std::string name;
    std::map<std::string, std::string> attrs;
    std::string text;
    std::vector<std::unique_ptr<Node>> children;
    Node* parent = nullptr;

    std::string Attr(const std::string& key) const {
        auto it = attrs.find(key);
        return it == attrs.end() ? std::string() : it->second;
    }
    // Only direct children are searched and the first match wins; FindAll searches the whole
    // subtree instead.
    const Node* Child(const std::string& childName) const {
        for (const auto& child : children)
            if (child->name == childName) return child.get();
        return nullptr;
    }
    std::vector<const Node*> Children(const std::string& childName) const {
        std::vector<const Node*> found;
        for (const auto& child : children)
            if (child->name == childName) found.push_back(child.get());
        return found;
    }
    // Every descendant (or this node) with the name, in document order.
    void FindAll(const std::string& wanted, std::vector<const Node*>& found) const {
        if (name == wanted) found.push_back(this);
        for (const auto& child : children) child->FindAll(wanted, found);
    }
    // The concatenated text of every <t> below (shared and inline strings, rich text runs).
    std::string AllT() const {
        std::vector<const Node*> ts;
        FindAll("t", ts);
        std::string text;
        for (const Node* t : ts) text += t->text;
        return text;
    }
};

// State shared by the expat callbacks through the user-data pointer: current is the innermost open
// element, null before the root opens and again after it closes.
struct DomBuilder {
    std::unique_ptr<Node> root;
    Node* current = nullptr;
};

std::unique_ptr<Node> ParseXml(const std::string& xml, const std::string& part) {
    DomBuilder builder;
    // No namespace processing is requested, so names keep their prefixes, for example dc:title,
    // and every lookup uses the prefixed form.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &builder);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attrs) {
            auto* b = static_cast<DomBuilder*>(data);
            auto node = std::make_unique<Node>();
            node->name = name;
            // expat passes attributes as a null-terminated array of name, value pairs.
            for (int i = 0; attrs[i]; i += 2) node->attrs[attrs[i]] = attrs[i + 1];
            Node* raw = node.get();
            if (!b->current) {
                b->root = std::move(node);
            } else {
                raw->parent = b->current;
                b->current->children.push_back(std::move(node));
            }
            b->current = raw;
        },
        [](void* data, const XML_Char*) {
            auto* b = static_cast<DomBuilder*>(data);
            // Closing the root sets current back to null, so character data after it is dropped by
            // the handler below.
            b->current = b->current->parent;
        });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int len) {
        auto* b = static_cast<DomBuilder*>(data);
        if (b->current) b->current->text.append(s, static_cast<std::size_t>(len));
    });
    // The whole part is parsed in one call with the final flag set, so unclosed elements at the
    // end are reported as errors.
    bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    // The message is taken before the parser is freed, because the error code is read from the
    // parser.
    std::string error = ok ? "" : XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    // The part name leads the message, so a failing test shows which part was bad.
    if (!ok) throw std::runtime_error(part + ": " + error);
    return std::move(builder.root);
}

// Spreadsheet text escapes characters XML cannot hold as _xHHHH_.
std::string DecodeEscapes(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape is seven characters: underscore, x, four hex digits, underscore; i + 6 < size
        // ensures the closing underscore exists.
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            char* end = nullptr;
            std::string hex = text.substr(i + 2, 4);
            long code = std::strtol(hex.c_str(), &end, 16);
            // Only codes parsed from all four characters and below 0x80 become one byte: _x000D_
            // gives a carriage return, while _x00E9_ or _xZZZZ_ are copied through unchanged.
            if (end == hex.c_str() + 4 && code < 0x80) {
                out.push_back(static_cast<char>(code));
                i += 6;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

class ZipArchive {
  public:
    explicit ZipArchive(const std::filesystem::path& file) {
        int error = 0;
        // ZIP_CHECKCONS makes the open fail on an archive whose internal directories disagree;
        // error holds the libzip code that is put in the message.
        zip_ = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!zip_)
            throw std::runtime_error("not a zip archive: " + file.string() + " (" + std::to_string(error) +
                                     ")");
    }
    // The archive was opened read-only, so discarding the handle writes nothing.
    ~ZipArchive() { zip_discard(zip_); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        zip_int64_t count = zip_get_num_entries(zip_, 0);
        for (zip_int64_t i = 0; i < count; ++i)
            names.emplace_back(zip_get_name(zip_, static_cast<zip_uint64_t>(i), 0));
        return names;
    }
    bool Has(const std::string& name) const { return zip_name_locate(zip_, name.c_str(), 0) >= 0; }
    std::string Read(const std::string& name) const {
        zip_stat_t st;
        // The uncompressed size from zip_stat sizes the buffer, and a read that returns fewer
        // bytes throws rather than returning a zero-padded string.
        if (zip_stat(zip_, name.c_str(), 0, &st) != 0) throw std::runtime_error("no part " + name);
        zip_file_t* f = zip_fopen(zip_, name.c_str(), 0);
        if (!f) throw std::runtime_error("cannot open part " + name);
        std::string data(static_cast<std::size_t>(st.size), '\0');
        zip_int64_t got = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        if (got != static_cast<zip_int64_t>(st.size)) throw std::runtime_error("short read of " + name);
        return data;
    }

  private:
    zip_t* zip_ = nullptr;
};

// Turns an A1-style reference into a 0-based (row, column) pair: AB12 gives column 1*26+2 = 28 and
// row 12, returned as {11, 27}. A reference with no letters gives column -1.
std::pair<int, int> CellPosition(const std::string& ref) {
    int col = 0;
    std::size_t i = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') col = col * 26 + (ref[i++] - 'A' + 1);
    int row = std::atoi(ref.c_str() + i);
    return {row - 1, col - 1};
}

}  // namespace

XlsxBook ReadXlsx(const std::filesystem::path& file) {
    ZipArchive zip(file);
    XlsxBook book;
    book.entries = zip.Names();

    // A workbook that lacks workbook.xml, its rels, the sheet, styles.xml or either docProps part
    // throws when that part is read.
    auto workbook = ParseXml(zip.Read("xl/workbook.xml"), "workbook.xml");
    auto rels = ParseXml(zip.Read("xl/_rels/workbook.xml.rels"), "workbook.xml.rels");
    std::vector<const Node*> sheets;
    workbook->FindAll("sheet", sheets);
    if (sheets.empty()) throw std::runtime_error("no sheet");
    for (const Node* sheet : sheets) book.sheetNames.push_back(sheet->Attr("name"));
    std::string sheetTarget;
    std::vector<const Node*> relations;
    rels->FindAll("Relationship", relations);
    // Only the first sheet is read. Its r:id is matched against each relationship Id, and Target
    // is taken as relative to xl/. With no match, sheetTarget stays empty and reading it below
    // throws.
    for (const Node* rel : relations)
        if (rel->Attr("Id") == sheets.front()->Attr("r:id")) sheetTarget = "xl/" + rel->Attr("Target");

    std::vector<std::string> shared;
    // Shared strings are optional; without them, a cell of type s fails at shared.at.
    if (zip.Has("xl/sharedStrings.xml")) {
        book.hasSharedStrings = true;
        auto sst = ParseXml(zip.Read("xl/sharedStrings.xml"), "sharedStrings.xml");
        // One si may hold several t runs of rich text; AllT joins them before escapes are decoded.
        for (const Node* si : sst->Children("si")) shared.push_back(DecodeEscapes(si->AllT()));
    }

    auto sheet = ParseXml(zip.Read(sheetTarget), sheetTarget);
    std::vector<const Node*> cells;
    sheet->FindAll("c", cells);
    for (const Node* c : cells) {
        XlsxCell cell;
        cell.type = c->Attr("t");
        cell.style = c->attrs.count("s") ? std::atoi(c->Attr("s").c_str()) : 0;
        if (cell.type == "s") {
            const Node* v = c->Child("v");
            // A shared-string cell without v becomes index -1, which is huge as a size_t, so at
            // throws instead of returning a wrong string.
            std::size_t index = static_cast<std::size_t>(std::atoi(v ? v->text.c_str() : "-1"));
            cell.text = shared.at(index);
        } else if (cell.type == "inlineStr") {
            cell.text = DecodeEscapes(c->AllT());
        } else if (const Node* v = c->Child("v")) {
            cell.text = v->text;
        }
        // A repeated reference overwrites the earlier cell.
        book.cells[CellPosition(c->Attr("r"))] = cell;
    }
    std::vector<const Node*> cols;
    sheet->FindAll("col", cols);
    for (const Node* col : cols) {
        int min = std::atoi(col->Attr("min").c_str());
        int max = std::atoi(col->Attr("max").c_str());
        // min and max are 1-based and inclusive, so <col min="2" max="3"> sets the widths of
        // columns 1 and 2.
        for (int i = min; i <= max; ++i) book.columnWidths[i - 1] = std::atof(col->Attr("width").c_str());
    }
    std::vector<const Node*> panes;
    sheet->FindAll("pane", panes);
    // Only the first pane is read.
    if (!panes.empty()) {
        book.paneState = panes.front()->Attr("state");
        book.paneYSplit = std::atof(panes.front()->Attr("ySplit").c_str());
        book.paneTopLeft = panes.front()->Attr("topLeftCell");
    }

    auto styles = ParseXml(zip.Read("xl/styles.xml"), "styles.xml");
    // Fonts, fills and xfs are kept in document order, so the ids in an xf and the s of a cell
    // index them directly.
    if (const Node* fonts = styles->Child("fonts")) {
        for (const Node* font : fonts->Children("font")) {
            XlsxBook::Font f;
            f.bold = font->Child("b") != nullptr;
            if (const Node* colour = font->Child("color")) f.colour = colour->Attr("rgb");
            book.fonts.push_back(f);
        }
    }
    if (const Node* fills = styles->Child("fills")) {
        for (const Node* fill : fills->Children("fill")) {
            std::string colour;
            const Node* pattern = fill->Child("patternFill");
            // Only solid fills carry a colour; other patterns still push an empty string, which
            // keeps fill indices aligned.
            if (pattern && pattern->Attr("patternType") == "solid")
                if (const Node* fg = pattern->Child("fgColor")) colour = fg->Attr("rgb");
            book.fills.push_back(colour);
        }
    }
    if (const Node* xfs = styles->Child("cellXfs")) {
        for (const Node* xf : xfs->Children("xf")) {
            XlsxBook::Xf x;
            x.numFmtId = std::atoi(xf->Attr("numFmtId").c_str());
            x.fontId = std::atoi(xf->Attr("fontId").c_str());
            x.fillId = std::atoi(xf->Attr("fillId").c_str());
            if (const Node* alignment = xf->Child("alignment")) {
                x.horizontal = alignment->Attr("horizontal");
                x.wrap = alignment->Attr("wrapText") == "1";
            }
            book.xfs.push_back(x);
        }
    }

    auto core = ParseXml(zip.Read("docProps/core.xml"), "core.xml");
    // Each direct child of the core properties root is stored under its prefixed name with its own
    // text.
    for (const auto& child : core->children) book.core[child->name] = child->text;
    auto app = ParseXml(zip.Read("docProps/app.xml"), "app.xml");
    if (const Node* application = app->Child("Application")) book.application = application->text;
    return book;
}

int XlsxBook::RowCount() const {
    // cells is ordered by (row, column), so the last entry holds the highest row; rows are
    // 0-based, hence the + 1.
    return cells.empty() ? 0 : cells.rbegin()->first.first + 1;
}

const XlsxCell& XlsxBook::Cell(int row, int col) const {
    auto it = cells.find({row, col});
    if (it == cells.end())
        throw std::runtime_error("no cell at " + std::to_string(row) + "," + std::to_string(col));
    return it->second;
}

std::string XlsxBook::Text(int row, int col) const {
    auto it = cells.find({row, col});
    return it == cells.end() ? std::string() : it->second.text;
}

std::vector<std::string> XlsxBook::RowTexts(int row, int width) const {
    std::vector<std::string> texts;
    for (int col = 0; col < width; ++col) texts.push_back(Text(row, col));
    return texts;
}

// Each lookup chains cell to xf to font or fill through at, so a missing cell or an id past the
// end of a table throws.
const XlsxBook::Xf& XlsxBook::Style(int row, int col) const {
    return xfs.at(static_cast<std::size_t>(Cell(row, col).style));
}

bool XlsxBook::Bold(int row, int col) const {
    return fonts.at(static_cast<std::size_t>(Style(row, col).fontId)).bold;
}

std::string XlsxBook::FontColour(int row, int col) const {
    return fonts.at(static_cast<std::size_t>(Style(row, col).fontId)).colour;
}

std::string XlsxBook::FillColour(int row, int col) const {
    return fills.at(static_cast<std::size_t>(Style(row, col).fillId));
}

int XlsxBook::ColumnPixels(int col) const {
    auto it = columnWidths.find(col);
    // -1 marks a column that the sheet gave no width.
    if (it == columnWidths.end()) return -1;
    // Maximum digit width 7 pixels (the default font); the width includes 5 pixels of padding.
    const double mdw = 7;
    // The division is in double and the result is truncated. Width 10 gives (2560 + 18) / 256 * 7
    // = 70.49, so 70 pixels, where 18 is 128 / 7 truncated.
    return static_cast<int>((256 * it->second + static_cast<int>(128 / mdw)) / 256 * mdw);
}

std::set<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    // Collects only the names of direct entries, not paths or subfolder contents.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace orrindale::test
