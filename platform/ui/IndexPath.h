#pragma once

namespace platform {

// A row of a section of a table.
struct IndexPath
{
    int section = 0;
    int row = 0;
    bool operator==(const IndexPath &other) const = default;
};

} // namespace platform
