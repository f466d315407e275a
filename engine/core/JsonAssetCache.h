#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Content.h"

namespace ah {

// Assets read from one JSON file each under a content folder, kept once loaded.
// `parse(json, name, file, error)` builds the asset or returns null with the error set.
template <class T, class Parse>
std::shared_ptr<T> loadJsonAsset(std::map<std::string, std::shared_ptr<T>>& cache, const std::string& folder,
                                 const std::string& name, const char* what, std::string& error, Parse&& parse) {
  if (name.empty()) {
    error = std::string(what) + " needs a name";
    return nullptr;
  }
  const std::string file = folder + "/" + name + ".json";
  const auto full = Content::resolve(file);
  if (!full) {
    error = file + ": not a path inside the content folder";
    return nullptr;
  }
  if (auto it = cache.find(*full); it != cache.end()) return it->second;
  auto json = Content::readJson(file, error);
  if (!json) return nullptr;
  std::shared_ptr<T> asset = parse(*json, name, file, error);
  if (asset) cache[*full] = asset;
  return asset;
}

}  // namespace ah
