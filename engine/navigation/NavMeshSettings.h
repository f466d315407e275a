#pragma once

#include <string>

namespace ah {

// How the builder carves walkable space: watershed gives the cleanest polygons, monotone is
// the fastest and layers sits between (and copes best with overlapping floors in one tile).
enum class NavPartition { Watershed, Monotone, Layers };

// What the navigation mesh is built for. Distances in metres; the defaults fit a human-sized
// agent in an indoor level.
struct NavMeshSettings {
  float agentRadius = 0.4f;
  float agentHeight = 1.8f;
  float agentMaxClimb = 0.4f;     // step height an agent walks up without a ramp
  float agentMaxSlope = 45.0f;    // degrees; steeper triangles are walls
  float cellSize = 0.2f;          // horizontal voxel size; about half the radius keeps doorways open
  float cellHeight = 0.1f;
  int tileSize = 64;              // cells along a tile side; tiles build in parallel
  float regionMinSize = 8.0f;     // cells; islands smaller than size x size are dropped
  float regionMergeSize = 20.0f;  // cells; regions smaller than this merge into neighbours
  float edgeMaxLength = 12.0f;    // metres; longer contour edges are split
  float edgeMaxError = 1.3f;      // cells; how far a simplified contour may stray
  int vertsPerPoly = 6;
  float detailSampleDistance = 6.0f;  // cells; below 0.9 the height detail is skipped
  float detailSampleMaxError = 1.0f;  // cell heights
  NavPartition partition = NavPartition::Watershed;
  int buildThreads = 0;               // 0: one per core, at most eight

  // Empty when the settings can build a mesh, else what is wrong with them.
  std::string problem() const;
};

}  // namespace ah
