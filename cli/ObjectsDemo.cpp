// Re-serialises every "N G obj" of a PDF file found by a plain scan of its bytes.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "uPDFStructure.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tessoran-objects FILE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "tessoran-objects: cannot open " << argv[1] << "\n";
    return 1;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TPDFStructure pool;
  size_t p = 0, count = 0;
  while ((p = bytes.find(" obj", p)) != std::string::npos) {
    size_t start = p + 4;
    if (TPDFObject* obj = pool.Parse(std::string_view(bytes).substr(start))) {
      std::cout << "% object " << ++count << "\n" << obj->ToText() << "\n";
    }
    p = start;
  }
  std::cerr << count << " objects\n";
  return 0;
}
