#pragma once

#include <cstddef>

namespace ah {

// Components are allocated from size-class pools so that the ones a frame walks over sit
// close together in memory; a per-frame update is mostly memory traffic otherwise.
void* allocateComponent(std::size_t size);
void freeComponent(void* p, std::size_t size) noexcept;

}  // namespace ah
