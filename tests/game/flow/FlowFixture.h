#pragma once

#include <string>

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "tests/game/StubContent.h"
#include "tests/support/TestWorld.h"

namespace ah::test {

}  // namespace ah::test
