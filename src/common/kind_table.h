// kind_table.h: tables indexed by an error kind, one row per kind.
#pragma once

#include <cstddef>

namespace stowra {

// True when row i of `rows` is the row of the kind whose value is i, so a
// lookup by kind may index the table directly. Meant for static_assert.
template <class Row, std::size_t N>
constexpr bool rows_in_kind_order(const Row (&rows)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (static_cast<std::size_t>(rows[i].kind) != i) return false;
  return true;
}

}  // namespace stowra
