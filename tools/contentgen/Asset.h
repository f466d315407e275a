#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tools/contentgen/Image.h"
#include "tools/contentgen/Sound.h"

namespace ah::contentgen {

// One generated file: where it goes under the content folder, what the manifest says about it
// and how to make it. Exactly one of `texture` and `sound` is set.
struct Asset {
  std::string path;         // "textures/wood.png", "sounds/step_wood_1.wav"
  std::string kind;         // texture, skin, sound, ambience, music
  std::string description;  // one line for the manifest
  std::function<Image()> texture;
  std::function<Sound()> sound;
};

void addSurfaceTextures(std::vector<Asset>& out);
void addEffectTextures(std::vector<Asset>& out);
void addSkinTextures(std::vector<Asset>& out);
void addFoleySounds(std::vector<Asset>& out);
void addWorldSounds(std::vector<Asset>& out);
void addCreatureSounds(std::vector<Asset>& out);
void addNpcVoices(std::vector<Asset>& out);
void addActionSounds(std::vector<Asset>& out);
void addAmbientSounds(std::vector<Asset>& out);
void addMusic(std::vector<Asset>& out);
void addWeaponAssets(std::vector<Asset>& out);
void addPlayerAssets(std::vector<Asset>& out);

}  // namespace ah::contentgen
