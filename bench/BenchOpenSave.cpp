// Loads a PDF file and saves it unchanged (ModDate stamped as a save through the library
// does), in full or as an incremental update, for wall-time and peak-memory runs under
// /usr/bin/time:
//   bench_open_save IN.pdf OUT.pdf [--incremental]
#include <cstdio>
#include <string_view>

#include "uPDFDocument.h"

int main(int argc, char** argv) {
  const bool incremental = argc == 4 && std::string_view(argv[3]) == "--incremental";
  if (argc != 3 && !incremental) {
    std::fprintf(stderr, "usage: %s IN.pdf OUT.pdf [--incremental]\n", argv[0]);
    return 2;
  }
  TPDFDocument doc;
  if (!doc.LoadFromFile(argv[1])) {
    std::fprintf(stderr, "cannot load %s\n", argv[1]);
    return 1;
  }
  doc.StampModDate();
  if (!(incremental ? doc.SaveIncrementalToFile(argv[2]) : doc.SaveToFile(argv[2]))) {
    std::fprintf(stderr, "cannot save %s\n", argv[2]);
    return 1;
  }
  return 0;
}
