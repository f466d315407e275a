#pragma once

#include <cstddef>
#include <string>

namespace ah {

// The tile grid a mesh file declares.
struct NavGrid {
  float origin[3] = {0, 0, 0};
  float tileWidth = 0, tileHeight = 0;
  int maxPolys = 0;  // per tile
};

// Detour trusts the grid and every count and index inside a tile: one out of range is a read or
// write outside the tile in addTile or a later query, or a query that walks billions of grid
// cells. A checksum only catches accidents, so a loaded mesh is checked before Detour sees it.
// Each gives what is wrong, or nothing when sound.
std::string navGridProblem(const NavGrid& grid);
std::string navTileProblem(const unsigned char* data, size_t size, const NavGrid& grid);

}  // namespace ah
