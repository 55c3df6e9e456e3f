// Literal transcriptions of the algorithms as the library's documentation
// states them, step by step, with the changing primitives. They are slow and
// plain on purpose: the library's own code computes the same results another
// way, and the tests compare the two.
#ifndef SANVEL_TESTS_ORACLES_H
#define SANVEL_TESTS_ORACLES_H

#include <cstddef>
#include <optional>
#include <string>

#include "boundary/text.h"
#include "text_ops.h"

namespace sanvel::test {

// GetFio by removals and insertions on a copy of the name, uncut.
std::string fioByRemovals(Bytes fullName);

// RepSub's passes with the visited list kept as text (";7;;15;"). Nothing
// when the passes do not end within `capacity`: the text grows past it
// (it can then only grow), or more than maxPasses passes run.
std::optional<std::string> repSubByPasses(Bytes text, Bytes search, Bytes replacement, std::size_t capacity,
                                          std::size_t maxPasses = 1000000);

}  // namespace sanvel::test

#endif
