/*
 * Turns the ads JSON block into an AdSettings, starting from the defaults and overwriting only
 * what is present with the right type. Reader pairs a JSON node with its path so that each error
 * can name the place. Its child() steps into a section, and a missing or malformed one becomes an
 * empty object whose reads change nothing.
 */
#include "kits/adsdk/AdSettings.h"

#include "engine/core/Log.h"

namespace ah {
namespace {

class Reader {
 public:
  Reader(const nlohmann::json& j, std::string path) : j_(j), path_(std::move(path)) {}

  template <class T>
  void read(const char* key, T& out) {
    // An absent key is normal and is skipped without a log line.
    if (!j_.is_object() || !j_.contains(key)) return;
    const auto& v = j_.at(key);
    bool ok = false;
    // Checked before get(), which throws when a string is asked for as a number. Integers and
    // fractions both pass as numbers, so 5 and 5.0 read alike into a float.
    if constexpr (std::is_same_v<T, bool>)
      ok = v.is_boolean();
    else if constexpr (std::is_same_v<T, std::string>)
      ok = v.is_string();
    else
      ok = v.is_number();
    if (!ok) {
      Log::errorf("settings.json: {}/{}: wrong type ({})", path_, key, v.dump());
      return;
    }
    out = v.get<T>();
  }
  Reader child(const char* key) const {
    // Static because Reader keeps only a reference: a plain local would dangle once child()
    // returned.
    static const nlohmann::json empty = nlohmann::json::object();
    if (j_.is_object() && j_.contains(key)) {
      if (j_.at(key).is_object()) return Reader(j_.at(key), path_ + "/" + key);
      Log::errorf("settings.json: {}/{}: expected an object", path_, key);
    }
    return Reader(empty, path_ + "/" + key);
  }
  const nlohmann::json& json() const { return j_; }
  const std::string& path() const { return path_; }

 private:
  // Not owned, so the JSON must outlive the reader.
  const nlohmann::json& j_;
  std::string path_;
};

}  // namespace

AdSettings AdSettings::fromJson(const nlohmann::json& ads) {
  AdSettings s;
  if (ads.is_null()) return s;
  if (!ads.is_object()) {
    Log::error("settings.json: /ads: expected an object");
    return s;
  }
  Reader root(ads, "/ads");
  Reader bi = root.child("bannerInterstitial");
  bi.read("applicationId", s.bannerInterstitial.applicationId);
  bi.read("bannerUnit", s.bannerInterstitial.bannerUnit);
  bi.read("interstitialUnit", s.bannerInterstitial.interstitialUnit);
  bi.read("topBannerUnit", s.bannerInterstitial.topBannerUnit);
  bi.read("fill", s.bannerInterstitial.fill);
  bi.read("loadSeconds", s.bannerInterstitial.loadSeconds);

  Reader rv = root.child("rewardedVideo");
  rv.read("gameId", s.rewardedVideo.gameId);
  rv.read("videoSeconds", s.rewardedVideo.videoSeconds);
  Reader ready = rv.child("ready");
  // Placement names are free-form keys, so the section is walked instead of read by name. A bad
  // entry is skipped and the others still count.
  for (const auto& [placement, value] : ready.json().items()) {
    if (!value.is_boolean()) {
      Log::errorf("settings.json: {}/{}: expected true or false", ready.path(), placement);
      continue;
    }
    s.rewardedVideo.ready[placement] = value.get<bool>();
  }

  Reader fb = root.child("fallbackInterstitial");
  fb.read("credentials", s.fallbackInterstitial.credentials);
  fb.read("fill", s.fallbackInterstitial.fill);
  fb.read("cacheSeconds", s.fallbackInterstitial.cacheSeconds);
  return s;
}

}  // namespace ah
