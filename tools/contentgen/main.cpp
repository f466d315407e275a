// ah_contentgen: writes the game's procedural textures and sounds, and a manifest of them.
//
//   ah_contentgen --out DIR [--expect LIST] [--only NAME,NAME...] [--jobs N]
//
// --expect names a file listing every path the build expects (one a line); the run fails if
// the generated set differs, so the build's output list cannot drift from the generators.
// --only makes just the named files (by file name) and skips the manifest.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/contentgen/Asset.h"

namespace fs = std::filesystem;
using namespace ah::contentgen;

namespace {

constexpr const char* kManifest = "generated.json";

// What make learned about one asset, kept so that writeManifest can describe the file without
// opening it again. A texture fills width and height, a sound fills seconds and loop, and ok stays
// false until the file has been written.
struct Result {
  bool ok = false;
  int width = 0, height = 0;
  float seconds = 0;
  bool loop = false;
};

// Runs the asset's texture generator when it has one and its sound generator otherwise. Several
// worker threads call this at once for different assets, so anything added here must not touch
// shared state without a lock.
Result make(const Asset& asset, const fs::path& outDir) {
  Result r;
  std::string path = (outDir / asset.path).string();
  if (asset.texture) {
    Image img = asset.texture();
    r.width = img.width();
    r.height = img.height();
    if (!img.finite()) {
      std::fprintf(stderr, "ah_contentgen: %s has non-finite pixels\n", asset.path.c_str());
      return r;
    }
    r.ok = img.writePng(path);
  } else {
    Sound s = asset.sound();
    r.seconds = s.seconds();
    r.loop = s.loop();
    if (!s.finite()) {
      std::fprintf(stderr, "ah_contentgen: %s has non-finite samples\n", asset.path.c_str());
      return r;
    }
    r.ok = s.writeWav(path);
  }
  if (!r.ok) std::fprintf(stderr, "ah_contentgen: cannot write %s\n", path.c_str());
  return r;
}

// Puts a backslash before quotes and backslashes, so a"b becomes a\"b and the quote no longer ends
// the JSON string early.
std::string jsonEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Relies on results[i] belonging to assets[i], which holds because main filters assets before it
// sizes results and then fills them by index. Entries therefore follow the order of the
// generators, whichever thread finished first.
bool writeManifest(const fs::path& outDir, const std::vector<Asset>& assets,
                   const std::vector<Result>& results) {
  std::ostringstream j;
  j << "{\n  \"generator\": \"ah_contentgen\",\n  \"files\": [\n";
  for (size_t i = 0; i < assets.size(); ++i) {
    const Asset& a = assets[i];
    const Result& r = results[i];
    j << "    {\"path\": \"" << jsonEscape(a.path) << "\", \"kind\": \"" << a.kind
      << "\", \"description\": \"" << jsonEscape(a.description) << "\"";
    if (a.texture) {
      j << ", \"width\": " << r.width << ", \"height\": " << r.height;
    } else {
      char secs[32];
      std::snprintf(secs, sizeof secs, "%.3f", double(r.seconds));
      j << ", \"seconds\": " << secs << ", \"loop\": " << (r.loop ? "true" : "false");
    }
    j << "}" << (i + 1 < assets.size() ? "," : "") << "\n";
  }
  j << "  ]\n}\n";
  std::ofstream f(outDir / kManifest, std::ios::binary);
  f << j.str();
  return bool(f);
}

// Compares the generated paths with the build's list; reports both directions.
bool matchesExpected(const std::vector<Asset>& assets, const std::string& listPath) {
  std::ifstream in(listPath);
  if (!in) {
    std::fprintf(stderr, "ah_contentgen: cannot read the output list %s\n", listPath.c_str());
    return false;
  }
  // The manifest comes from writeManifest and not from an asset, so it is put in by hand; the
  // build's list has to name it too.
  std::set<std::string> expected, made{kManifest};
  // Carriage returns and trailing spaces are stripped so that a list with Windows line endings
  // still matches. Blank lines and lines starting with # are skipped.
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty() && line[0] != '#') expected.insert(line);
  }
  for (const Asset& a : assets) made.insert(a.path);
  bool ok = true;
  for (const std::string& p : made)
    if (!expected.count(p)) {
      std::fprintf(stderr, "ah_contentgen: %s is generated but missing from %s\n", p.c_str(),
                   listPath.c_str());
      ok = false;
    }
  for (const std::string& p : expected)
    if (!made.count(p)) {
      std::fprintf(stderr, "ah_contentgen: %s is listed in %s but no generator makes it\n",
                   p.c_str(), listPath.c_str());
      ok = false;
    }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string outDir, expectList, only;
  // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into one
  // worker and caps the default at six. An explicit --jobs is not capped, and atoi turns text that
  // is no number into 0, which becomes 1.
  unsigned jobs = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
  for (int i = 1; i < argc; ++i) {
    // Returns null when argv[i] is some other flag, so the chain below can try the next one. On a
    // match it moves i onto the value, which keeps the loop from reading that value as a flag.
    auto value = [&](const char* flag) -> const char* {
      if (std::strcmp(argv[i], flag) != 0) return nullptr;
      if (i + 1 >= argc) {
        std::fprintf(stderr, "ah_contentgen: %s needs a value\n", flag);
        std::exit(2);
      }
      return argv[++i];
    };
    if (const char* v = value("--out"))
      outDir = v;
    else if (const char* e = value("--expect"))
      expectList = e;
    else if (const char* o = value("--only"))
      only = o;
    else if (const char* n = value("--jobs"))
      jobs = unsigned(std::max(1, std::atoi(n)));
    else {
      std::fprintf(stderr, "ah_contentgen: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (outDir.empty()) {
    std::fprintf(stderr,
                 "usage: ah_contentgen --out DIR [--expect LIST] [--only NAMES] [--jobs N]\n");
    return 2;
  }

  std::vector<Asset> assets;
  addSurfaceTextures(assets);
  addEffectTextures(assets);
  addSkinTextures(assets);
  addFoleySounds(assets);
  addWorldSounds(assets);
  addCreatureSounds(assets);
  addNpcVoices(assets);
  addActionSounds(assets);
  addAmbientSounds(assets);
  addMusic(assets);
  addWeaponAssets(assets);
  addPlayerAssets(assets);

  // Compared before --only thins the assets, since the list describes the full set.
  if (!expectList.empty() && !matchesExpected(assets, expectList)) return 1;

  if (!only.empty()) {
    std::set<std::string> wanted;
    std::stringstream names(only);
    for (std::string n; std::getline(names, n, ',');) wanted.insert(n);
    std::erase_if(assets, [&](const Asset& a) {
      return !wanted.count(fs::path(a.path).filename().string());
    });
    // A smaller count means that some name matched nothing. wanted is a set, so naming a file
    // twice still counts once.
    if (assets.size() != wanted.size()) {
      std::fprintf(stderr, "ah_contentgen: --only names a file that no generator makes\n");
      return 1;
    }
  }

  std::error_code ec;
  // Done on this one thread before the workers start, so they find their folders in place.
  for (const Asset& a : assets) {
    fs::create_directories((fs::path(outDir) / a.path).parent_path(), ec);
    if (ec) {
      std::fprintf(stderr, "ah_contentgen: cannot create a folder in %s: %s\n", outDir.c_str(),
                   ec.message().c_str());
      return 1;
    }
  }

  auto started = std::chrono::steady_clock::now();
  // Each asset seeds its own generator, so the threads only share the index counter.
  std::vector<Result> results(assets.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < jobs; ++t)
    workers.emplace_back([&] {
      // fetch_add gives each index to one worker, and results already has its full size, so no two
      // threads write the same element. With 3 assets and 2 workers, indices 0 to 2 are taken and
      // the values 3 and 4 end the two loops.
      for (size_t i; (i = next.fetch_add(1)) < assets.size();) results[i] = make(assets[i], outDir);
    });
  for (std::thread& w : workers) w.join();

  bool ok = std::all_of(results.begin(), results.end(), [](const Result& r) { return r.ok; });
  // Only a full and successful run writes the manifest; after --only it would list just the few
  // files that were picked.
  if (ok && only.empty() && !writeManifest(outDir, assets, results)) {
    std::fprintf(stderr, "ah_contentgen: cannot write %s/%s\n", outDir.c_str(), kManifest);
    ok = false;
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("ah_contentgen: %zu files in %.2f s\n", assets.size(), secs);
  return ok ? 0 : 1;
}
