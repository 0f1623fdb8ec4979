/*
 * Cuts comma-separated text into records, one per call. Next walks the text from pos_ and reads
 * each field as quoted or unquoted. After each field it asks RecordEndAt whether a comma, a record
 * end or the end of the text follows. line_ counts lines as they pass, including line breaks
 * inside quoted fields, so errors and RecordLine report real lines of the text. ReadRecords drains
 * a reader into a vector.
 */
#include "csv/csv_records.h"

namespace orrindale::csv {

std::size_t RecordReader::RecordEndAt(std::size_t pos) const {
    const std::size_t n = text_.size();
    // CR LF ends a record under both settings; a lone LF ends one only under LfOrCrLf, and a lone
    // CR never does.
    if (pos < n && text_[pos] == '\r' && pos + 1 < n && text_[pos + 1] == '\n') return 2;
    if (lineEnds_ == LineEnds::LfOrCrLf && pos < n && text_[pos] == '\n') return 1;
    return 0;
}

bool RecordReader::Next(Record& fields) {
    fields.clear();
    // Empty text gives no records, and text ending in a record end gives no empty record after it.
    if (pos_ >= text_.size()) return false;
    recordLine_ = line_;
    const std::size_t n = text_.size();
    const bool crLfOnly = lineEnds_ == LineEnds::CrLfOnly;
    for (;;) {
        Field f;
        if (pos_ < n && text_[pos_] == '"') {
            f.quoted = true;
            ++pos_;
            for (;;) {
                if (pos_ >= n) throw SyntaxError(recordLine_, "a quoted field is not closed");
                const char c = text_[pos_++];
                if (c == '"') {
                    if (pos_ < n && text_[pos_] == '"') {
                        f.text.push_back('"');
                        ++pos_;
                        continue;
                    }
                    break;
                }
                // Only LF advances the count, so a quoted CR LF counts as one line and the next
                // record's line stays right.
                if (c == '\n') ++line_;
                f.text.push_back(c);
            }
            // For example "ab"x throws here, while "ab", then "ab" followed by a record end, and
            // "ab" at the very end of the text all pass.
            if (pos_ < n && text_[pos_] != ',' && RecordEndAt(pos_) == 0)
                throw SyntaxError(line_, "unexpected text after a closing quote");
        } else {
            // Where CR LF alone ends a record, a lone CR or LF ends the field too and is then
            // refused as a record end that is not CR LF.
            while (pos_ < n && text_[pos_] != ',' && RecordEndAt(pos_) == 0 &&
                   !(crLfOnly && (text_[pos_] == '\r' || text_[pos_] == '\n'))) {
                if (text_[pos_] == '"') throw SyntaxError(line_, "a quote inside an unquoted field");
                f.text.push_back(text_[pos_++]);
            }
        }
        fields.push_back(std::move(f));
        if (pos_ < n && text_[pos_] == ',') {
            ++pos_;
            continue;
        }
        if (const std::size_t end = RecordEndAt(pos_)) {
            pos_ += end;
            ++line_;
            return true;
        }
        // Text that stops without a record end is accepted as the last record under LfOrCrLf and
        // refused under CrLfOnly; under CrLfOnly a lone CR or LF also falls through to the throw.
        if (pos_ >= n && !crLfOnly) return true;
        throw SyntaxError(line_, "a record not ended by CR LF");
    }
}

std::vector<Record> ReadRecords(std::string_view text, LineEnds lineEnds) {
    std::vector<Record> records;
    RecordReader reader(text, lineEnds);
    Record fields;
    while (reader.Next(fields)) records.push_back(std::move(fields));
    return records;
}

}  // namespace orrindale::csv
