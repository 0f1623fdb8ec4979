#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace orrindale::gui {

// Texts of the core are UTF-8 std::string; Qt's are QString.
inline QString ToQ(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToStd(const QString& text) {
    return text.toStdString();
}

}  // namespace orrindale::gui
