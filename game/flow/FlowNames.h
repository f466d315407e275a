#pragma once

namespace ah {

// The preference keys the menus and the level flow read and write. Each component still calls
// the store itself; a key's name is only written here.
struct FlowKeys {
  static constexpr const char* kLevelUnlock = "LevelUnlock";  // highest open level, 1..40
  static constexpr const char* kLevel = "Level";              // the level being played
  static constexpr const char* kMap = "Map";                  // 0 House .. 3 Pizza House
  static constexpr const char* kFirstRun = "FirstRun";
  static constexpr const char* kEasy = "Easy";  // exactly 1 is on
  static constexpr const char* kExitMenu = "ExitMenu";  // 1: the loaders go back to a menu
  static constexpr const char* kEndLevel = "EndLevel";
  static constexpr const char* kNonStopMode = "NonStopMode";
  static constexpr const char* kFreeMode = "FREEMODE";
  static constexpr const char* kMusicTrack = "MusicTrack";  // 0..2 a track, 3 silence
};

// The scenes the flow loads by name.
struct FlowScenes {
  static constexpr const char* kMain = "Main";
  static constexpr const char* kLoadingScreen = "loadingscreen";
  static constexpr const char* kMansion = "mansion";
  static constexpr const char* kMapMenu = "Menu";  // the older template's map menu, not "Main"
  static constexpr const char* kLevels = "Levels";
  static constexpr const char* kLevel2 = "Level2";
  static constexpr const char* kLevel3 = "Level3";
  static constexpr const char* kLevel4 = "Level4";
  static constexpr const char* kMapLoader = "Loading";
  static constexpr const char* kParking = "parking";
  static constexpr const char* kClub = "club";
  static constexpr const char* kFactory = "factory";
};

}  // namespace ah
