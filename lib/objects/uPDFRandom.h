// The pseudo-random source behind generated resource names and the form
// filler's preview file names. It is deliberately never seeded: the sequence is the same in
// every process, and only uniqueness within one document (helped by the date, a counter and
// the document's identity) is relied on.
#pragma once

#include <cstdint>

// Linear congruential generator: state := state * 134775813 + 1 (mod 2^32); a draw with a
// range gives (state * range) >> 32, so 0 <= result < range.
class TPDFRandom {
 public:
  explicit TPDFRandom(uint32_t state = 0) : State(state) {}
  uint32_t Next(uint32_t range) {
    State = State * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(State) * range) >> 32);
  }
  uint32_t State;
};

namespace tessoran {

// One draw from the calling thread's generator (state 0 when the thread starts), so that
// library objects used on different threads share no state.
uint32_t PDFRandom(uint32_t range);

}  // namespace tessoran
