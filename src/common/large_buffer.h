// large_buffer.h: backing for the buffers that hold a whole snapshot or file.
#pragma once

#include <cstddef>

namespace stowra {

// Asks for huge pages under a freshly allocated buffer of many megabytes,
// where the system grants them only on request: writing a 50 MiB buffer then
// takes a few dozen page faults instead of thousands. Smaller buffers, and
// systems without the request, are left as they are.
void advise_large_buffer(void* data, std::size_t size);

}  // namespace stowra
