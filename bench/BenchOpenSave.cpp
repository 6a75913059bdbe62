// Loads a PDF file and saves it unchanged (ModDate stamped as a save through the library
// does), for wall-time and peak-memory runs under /usr/bin/time:
//   bench_open_save IN.pdf OUT.pdf
#include <cstdio>

#include "uPDFDocument.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IN.pdf OUT.pdf\n", argv[0]);
    return 2;
  }
  TPDFDocument doc;
  if (!doc.LoadFromFile(argv[1])) {
    std::fprintf(stderr, "cannot load %s\n", argv[1]);
    return 1;
  }
  doc.StampModDate();
  if (!doc.SaveToFile(argv[2])) {
    std::fprintf(stderr, "cannot save %s\n", argv[2]);
    return 1;
  }
  return 0;
}
