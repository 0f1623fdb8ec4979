/*
 * Checked item access and the MD5 fingerprint of an application record's items.
 */
#include "core/aces/app_object.h"

#include "core/aces/md5.h"
#include "core/aces/string_pool.h"

namespace orrindale {

void AppObject::GetItem(int index, AppItem& item) const {
    if (index < 0 || index >= count_)
        throw AppObjectError("Index out of bounds retrieving AppObject (" + std::to_string(index) + ")");
    item = items_[index];
}

std::string AppObject::Fingerprint(const StringPool& pool) const {
    std::string text;
    text.reserve(32 * count_);
    // Starts at 1 because item 0 is the record's own id, so two records that differ only in id get
    // the same fingerprint.
    for (int i = 1; i < count_; ++i) {
        const AppItem& item = items_[i];
        // Qualifier ids and parameters came later than the fingerprint: it stays what it was.
        if (item.Code == ek::Qual || item.Code == ek::Param) continue;
        text += ElementTable[item.Code].elementName;
        text += ':';
        // Text-valued items add their pooled text and others their id in decimal, so a BaseVehicle
        // item with id 5 adds "BaseVehicle:5;".
        if (IsTextValued(item.Code))
            text += pool.Text(item.Value);
        else
            text += std::to_string(item.Id());
        text += ';';
    }
    return MD5Hex(text);
}

}  // namespace orrindale
