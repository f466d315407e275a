#pragma once

// Polygon flags and areas shared by the builder, the mesh and the crowd (Detour's 16-bit flags
// and 6-bit areas).
namespace ah::nav {

inline constexpr unsigned short kPolyWalk = 0x01;
// Set on marked polygons closed at run time (a locked door); every query excludes it.
inline constexpr unsigned short kPolyBlocked = 0x02;

inline constexpr unsigned char kAreaGround = 0;
// Polygons inside a marked volume: kept apart from their neighbours so they can be closed alone.
inline constexpr unsigned char kAreaMarked = 1;

}  // namespace ah::nav
