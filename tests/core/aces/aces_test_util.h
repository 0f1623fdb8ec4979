#pragma once

#include <string>
#include <vector>

#include "core/aces/data_provider.h"
#include "support/test_support.h"

namespace orrindale::test {

// Writes xml to a file in dir and loads it into provider.
inline std::string LoadXml(DataProvider& provider, const TempDir& dir, const std::string& xml,
                           const std::string& name = "file.xml") {
    auto file = dir.Write(name, xml);
    provider.Load(file.string());
    return file.string();
}

// A short way to describe a record's items: "App 17", "Qty (1)" for text values.
inline std::vector<std::string> DescribeItems(const DataProvider& provider, const AppObject& record) {
    std::vector<std::string> out;
    for (const AppItem& item : record) {
        std::string s(ElementTable[item.Code].elementName);
        if (IsTextValued(item.Code))
            s += " (" + std::string(provider.Text(item.Value)) + ")";
        else
            s += " " + std::to_string(item.Id());
        out.push_back(s);
    }
    return out;
}

// Wraps App elements in a minimal ACES document.
inline std::string Aces(const std::string& body, const std::string& header = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ACES version=\"4.2\">\n" + header + body +
           "\n</ACES>\n";
}

}  // namespace orrindale::test
