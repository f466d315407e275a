#pragma once

#include <cstddef>
#include <string>

namespace ah {

// Detour trusts every count and index inside a tile: one out of range is a read or write
// outside the tile, in addTile or in a later query. A checksum only catches accidents, so a
// loaded tile is checked against its own counts before Detour sees it. Empty when the tile is
// sound, otherwise what is wrong with it. `maxPolys` is the mesh's polygon limit per tile.
std::string navTileProblem(const unsigned char* data, size_t size, int maxPolys);

}  // namespace ah
