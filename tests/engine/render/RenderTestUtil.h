#pragma once

#include <string_view>

#include "engine/core/Log.h"

namespace ah::test {

}  // namespace ah::test
