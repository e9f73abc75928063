#pragma once
// Splitting the text that quenthal-cl hands to the host compiler into
// translation units that compile at the same time.
//
// Every unit gets the whole head of the file (includes, every class
// declaration and prototype); the definitions are dealt out by whole source
// function, so that the calls between one function's statement methods stay
// inlinable. `m` is defined in the first unit and declared extern in the
// others, and #line directives keep every message on A.CPP's own lines.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace clstep {

// The text cut into at most `maxUnits` units, balanced by size. A text that
// is not laid out as QUENTHAL writes A.CPP, or has fewer than two pieces to
// deal out, stays one unit: the text unchanged.
std::vector<std::string> splitUnits(std::string_view translated, size_t maxUnits);

// The same units handed to `emit` one at a time, in order, so that only one
// is held (each repeats the head, which in a large program is large);
// `emit` returns false to stop. Gives the number of units made.
size_t splitUnitsInto(std::string_view translated, size_t maxUnits,
                      const std::function<bool(std::string_view unit)>& emit);

// The statement methods in the text (a cheap measure of its compile time).
size_t countStatements(std::string_view translated);

}  // namespace clstep
