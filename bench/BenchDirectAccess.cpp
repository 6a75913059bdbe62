// Opens a PDF file for direct access and counts its pages, printing the count and the time the
// two calls took, for wall-time and peak-memory runs under /usr/bin/time:
//   bench_da_pages IN.pdf
#include <chrono>
#include <cstdio>

#include "TTessoran.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s IN.pdf\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  TTessoran lib;
  const int32_t handle = lib.DAOpenFile(argv[1], "");
  const int32_t pages = handle ? lib.DAGetPageCount(handle) : 0;
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!handle) {
    std::fprintf(stderr, "cannot open %s: %s\n", argv[1], lib.FailureText().c_str());
    return 1;
  }
  std::printf("%d pages in %.1f ms\n", pages, ms);
  return 0;
}
