#pragma once

namespace ah {

// The story's once-per-application keys: the music object clears them at each application start,
// so the first level start of a run shows the introduction and the greeting again.
struct StoryKeys {
  static constexpr const char* kTextInit = "textinit";
  static constexpr const char* kTextInitBigBrother = "textinitbigbrother";
};

}  // namespace ah
