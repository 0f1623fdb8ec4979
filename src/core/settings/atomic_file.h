#pragma once

// Settings and pivot definitions are saved whole or not at all, through the same file writer as
// the exports.
#include "core/util/output_file.h"

namespace orrindale {
using WriteChunkFunction = WriteFunction;
}  // namespace orrindale
