/*
 * Checks the build settings one group at a time and returns the first problem as text, or an empty
 * string when there is none. The order matters: cellHeight is known to be positive before
 * agentHeight is divided by it.
 */
#include "engine/navigation/NavMeshSettings.h"

#include <cmath>
#include <fmt/format.h>

namespace ah {

std::string NavMeshSettings::problem() const {
  // The isfinite test is there for infinity, which would pass the comparison alone.
  auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
  if (!positive(cellSize) || !positive(cellHeight)) {
    return fmt::format("cell size {} and cell height {} must be positive", cellSize, cellHeight);
  }
  if (!positive(agentRadius) || !positive(agentHeight)) {
    return fmt::format("agent radius {} and height {} must be positive", agentRadius, agentHeight);
  }
  if (!std::isfinite(agentMaxClimb) || agentMaxClimb < 0.0f) {
    return fmt::format("agent max climb {} must not be negative", agentMaxClimb);
  }
  // At 90 degrees the limit's cosine is about zero, so almost upright walls would count as floor.
  if (!std::isfinite(agentMaxSlope) || agentMaxSlope < 0.0f || agentMaxSlope >= 90.0f) {
    return fmt::format("agent max slope {} must lie in [0, 90) degrees", agentMaxSlope);
  }
  if (tileSize < 16 || tileSize > 1024) {
    return fmt::format("tile size {} must lie in [16, 1024] cells", tileSize);
  }
  // Detour polygons hold at most six vertices.
  if (vertsPerPoly < 3 || vertsPerPoly > 6) {
    return fmt::format("vertices per polygon {} must lie in [3, 6]", vertsPerPoly);
  }
  if (!std::isfinite(regionMinSize) || regionMinSize < 0.0f || !std::isfinite(regionMergeSize) ||
      regionMergeSize < 0.0f || !std::isfinite(edgeMaxLength) || edgeMaxLength < 0.0f ||
      !std::isfinite(edgeMaxError) || edgeMaxError < 0.0f || !std::isfinite(detailSampleDistance) ||
      detailSampleDistance < 0.0f || !std::isfinite(detailSampleMaxError) || detailSampleMaxError < 0.0f) {
    return "region, edge and detail settings must not be negative";
  }
  // Span heights are 13-bit cell counts.
  if (agentHeight / cellHeight > 1000.0f) {
    // A height of 1.8 with cells of 0.001 would need 1800 and is refused.
    return fmt::format("agent height {} is too many cells of height {}", agentHeight, cellHeight);
  }
  // Zero is allowed: the builder then picks the count itself.
  if (buildThreads < 0) return fmt::format("build threads {} must not be negative", buildThreads);
  return {};
}

}  // namespace ah
