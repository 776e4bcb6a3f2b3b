#pragma once
// Where a seek lands, for every stream of ours that keeps its own position.

#include "Streams.h"

#include <cstdint>

namespace Quillet {

// Where a seek from position in data of size leads; false when it would lie before the start
// or overflow.
bool SeekTarget(int64_t position, int64_t size, int64_t offset, TSeekOrigin origin,
                int64_t& target);

} // namespace Quillet
