/*
 * Checks how curves turn keys into values and how clips are built from JSON, both from fixture
 * files and from text in the test. The curve tests need no files; the ClipFiles tests use the
 * fixture that sets the content root and empties the caches, since loadAsset hands out shared
 * clips. A clip's tracks hold indices, and the values are reached by passing those to curve() or
 * rotationCurve(). Refused input gives a null clip and an error that names the file and the place
 * in it.
 */
#include <gtest/gtest.h>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Content.h"
#include "tests/engine/animation/AnimationFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

TEST(AnimationCurve, InterpolatesByMode) {
  // Smooth end keys have flat slopes, so the value is 90 * (3u^2 - 2u^3): at u = 0.25 that is 90 *
  // 0.15625 = 14.0625.
  const std::vector<Keyframe> door = {{0, 0}, {1, 90}};
  // With slopes 0, 2 and 0 at the keys, the middle of a one-second span is the mean of its ends
  // plus an eighth of the slope difference: 0.5 + (0 - 2) / 8 = 0.25, then 2.5 + (2 - 0) / 8 =
  // 2.75.
  const std::vector<Keyframe> rise = {{0, 0}, {1, 1}, {2, 4}};
  Keyframe a{0, 0};
  a.outTangent = 1;
  Keyframe b{1, 1};
  b.inTangent = 1;
  struct Case {
    const char* what;
    AnimationCurve curve;
    float time;
    float want;
  } cases[] = {
      {"smooth two keys ease in", {door}, 0.25f, 14.0625f},
      {"smooth two keys halfway", {door}, 0.5f, 45},
      {"smooth two keys ease out", {door}, 0.75f, 75.9375f},
      {"linear", {door, Interpolation::Linear}, 0.25f, 22.5f},
      {"step holds the earlier key", {door, Interpolation::Step}, 0.99f, 0},
      {"step reaches the later key on its time", {door, Interpolation::Step}, 1, 90},
      {"before the first key", {door}, -1, 0},
      {"after the last key", {door}, 3, 90},
      // Inner key slope (4 - 0) / 2 = 2, flat ends.
      {"inner key takes its neighbours' slope (first half)", {rise}, 0.5f, 0.25f},
      {"inner key takes its neighbours' slope (second half)", {rise}, 1.5f, 2.75f},
      {"given tangents are kept", {{a, b}}, 0.5f, 0.5f},
      {"keys given out of order are sorted", {{{1, 90}, {0, 0}}}, 0.5f, 45},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.curve.evaluate(c.time), c.want, 1e-4f) << c.what;
  }
}

TEST(AnimationCurve, RotationKeysTakeTheShortArc) {
  RotationCurve linear({{0, quatFromEuler({0, 0, 0})}, {1, quatFromEuler({0, 90, 0})}},
                       Interpolation::Linear);
  EXPECT_NEAR(eulerFromQuat(linear.evaluate(0.5f)).y, 45, 1e-3f);
  // A quarter of the way tells a constant turning speed from a plain normalised blend of the two
  // quaternions, which would give about 21.6 degrees here.
  EXPECT_NEAR(eulerFromQuat(linear.evaluate(0.25f)).y, 22.5f, 1e-3f);
  // 350 -> 10 degrees passes through 0, not 180.
  RotationCurve wrap({{0, quatFromEuler({0, 350, 0})}, {1, quatFromEuler({0, 10, 0})}},
                     Interpolation::Linear);
  EXPECT_NEAR(eulerFromQuat(wrap.evaluate(0.5f)).y, 0, 1e-3f);
}

using ClipFiles = test::AnimationFilesTest;

TEST_F(ClipFiles, LoadsOnceAndSharesTheClip) {
  std::string err;
  auto clip = AnimationClip::loadAsset("Door_open", err);
  ASSERT_TRUE(clip) << err;
  EXPECT_EQ(clip->name(), "Door_open");
  EXPECT_FLOAT_EQ(clip->length(), 1);
  EXPECT_EQ(clip->wrapMode(), WrapMode::Once);
  // Fatal on purpose, because the lines below index the first track.
  ASSERT_EQ(clip->tracks().size(), 1u);
  EXPECT_EQ(clip->tracks()[0].path, "Hinge");
  EXPECT_EQ(clip->tracks()[0].kind, TrackKind::Euler);
  // Compares pointers, not contents: the second load must return the very same clip object.
  EXPECT_EQ(AnimationClip::loadAsset("Door_open", err), clip) << "cached";
}

TEST_F(ClipFiles, SubFolderClipKeepsItsOwnNameAndCountsFrames) {
  std::string err;
  auto clip = AnimationClip::loadAsset("lockers/Door_open", err);
  ASSERT_TRUE(clip) << err;
  EXPECT_EQ(clip->name(), "Door_open");
  EXPECT_EQ(clip->assetName(), "lockers/Door_open");
  // The length comes from the last key: 15 / 30 = 0.5 s.
  EXPECT_FLOAT_EQ(clip->length(), 0.5f) << "frame 15 at 30 frames a second";
  const ClipTrack& t = clip->tracks().at(0);
  EXPECT_NEAR(clip->curve(t.curves[0]).evaluate(0.25f), 0.25f, 1e-5f);
  // Both clips are named Door_open, so the cache has to tell them apart by asset name, folder
  // included.
  EXPECT_NE(AnimationClip::loadAsset("Door_open", err), clip);
}

TEST_F(ClipFiles, DamagedFilesNameTheFileAndPlace) {
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {
      {"damaged", "animations/damaged.json: /curves/0/keys/1/0: expected a number"},
      {"truncated", "animations/truncated.json: malformed JSON"},
      {"missing", "animations/missing.json: cannot open"},
      {"../scenes/good", "not a path inside the content folder"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so an error left by an earlier one cannot satisfy the search.
    std::string err;
    EXPECT_EQ(AnimationClip::loadAsset(c.name, err), nullptr) << c.name;
    EXPECT_NE(err.find(c.want), std::string::npos) << c.name << " gave: " << err;
  }
}

// Each expected text starts with the path of the offending value, counted from 0:
// /curves/0/keys/1/0 is the first curve, its second key, that key's time.
TEST(AnimationClipJson, RefusesBadCurves) {
  struct Case {
    const char* json;
    const char* want;
  } cases[] = {
      {R"({"curves": [{"property": "localPosition.w", "keys": [[0, 1]]}]})",
       "/curves/0/property: unknown property \"localPosition.w\""},
      {R"({"curves": [{"property": "localScale.x", "keys": [[1, 1], [0.5, 2]]}]})",
       "/curves/0/keys/1/0: key times must not go backwards"},
      {R"({"curves": [{"property": "localRotation", "keys": [[0, [0, 0, 1]]]}]})",
       "/curves/0/keys/0/1: expected a quaternion"},
      {R"({"curves": [{"property": "localRotation", "keys": [[0, [0, 0, 0, 0]]]}]})",
       "/curves/0/keys/0/1: a zero quaternion"},
      {R"({"curves": [{"property": "active", "keys": [{"frame": 2, "value": 1}]}]})",
       "/curves/0/keys/0/frame: frame given but the clip has no frameRate"},
      {R"({"curves": [{"property": "active", "keys": []}]})", "/curves/0/keys: expected a list"},
      {R"({"curves": [{"property": "active", "keys": [[0, 1]], "interpolation": "cubic"}]})",
       "/curves/0/interpolation: expected smooth, linear or step"},
      {R"({"curves": [], "speed": 2})", "/speed: unknown field"},
      {R"({"curves": [], "wrapMode": "Forever"})", "/wrapMode: expected one of"},
      {R"({"curves": [], "length": -1})", "/length: must not be negative"},
      {R"({"length": 1})", "/curves: missing"},
      {R"([1, 2])", "/: expected an object"},
  };
  for (const Case& c : cases) {
    std::string err;
    // The parser throws on malformed text, so each case is well-formed JSON and the refusal comes
    // from the clip reader. The third argument is the file name that the error begins with.
    auto clip = AnimationClip::fromJson(nlohmann::json::parse(c.json), "bad", "bad.json", err);
    EXPECT_EQ(clip, nullptr) << c.json;
    EXPECT_NE(err.find(std::string("bad.json: ") + c.want), std::string::npos)
        << c.json << " gave: " << err;
  }
}

TEST(AnimationClipJson, ReadsEveryKeyForm) {
  // Keys come as arrays or as objects, with or without tangents, and their values may be numbers,
  // quaternions or booleans. The quaternion (0, 0.7071, 0, 0.7071), with w last, is a 90 degree
  // turn about Y.
  const char* text = R"({
    "length": 2, "wrapMode": "PingPong", "name": "Sway",
    "curves": [
      {"path": "", "property": "localPosition.y", "keys": [[0, 0, 1, 1], {"time": 1, "value": 1, "inTangent": 1}]},
      {"path": "Arm", "property": "localRotation", "interpolation": "linear",
       "keys": [[0, [0, 0, 0, 1]], [1, [0, 0.70710678, 0, 0.70710678]]]},
      {"path": "Lamp", "property": "active", "keys": [[0, false], [0.5, true]]}
    ]})";
  std::string err;
  auto clip = AnimationClip::fromJson(nlohmann::json::parse(text), "sway", "sway.json", err);
  ASSERT_TRUE(clip) << err;
  EXPECT_EQ(clip->name(), "Sway");
  EXPECT_FLOAT_EQ(clip->length(), 2) << "an explicit length outlasts the keys";
  EXPECT_EQ(clip->wrapMode(), WrapMode::PingPong);
  ASSERT_EQ(clip->tracks().size(), 3u);
  const ClipTrack& pos = clip->tracks()[0];
  // The curve at index 1 is the Y axis of the position.
  EXPECT_NEAR(clip->curve(pos.curves[1]).evaluate(0.5f), 0.5f, 1e-5f) << "tangents 1: a line";
  const ClipTrack& arm = clip->tracks()[1];
  // Rotation curves are kept apart from the number curves, so this index goes to rotationCurve(),
  // not curve().
  EXPECT_NEAR(eulerFromQuat(clip->rotationCurve(arm.rotation).evaluate(0.5f)).y, 45, 1e-3f);
  const ClipTrack& lamp = clip->tracks()[2];
  EXPECT_EQ(lamp.kind, TrackKind::Active);
  // Booleans read as 0 and 1. The file names no interpolation for this curve, yet it must switch
  // at its key and not slide towards it.
  EXPECT_FLOAT_EQ(clip->curve(lamp.curves[0]).evaluate(0.49f), 0);
  EXPECT_FLOAT_EQ(clip->curve(lamp.curves[0]).evaluate(0.5f), 1);
}

}  // namespace
}  // namespace ah
