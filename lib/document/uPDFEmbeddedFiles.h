// Files embedded in the document (ISO 32000-1, 7.11.4): the catalog's /Names /EmbeddedFiles
// name tree of file dictionaries whose /EF holds the file's stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "uPDFStructure.h"

class TPDFDocument;

namespace tessoran {

// Most entries listed: a larger tree is read as far as this (hosts ask file by file, each
// time listing the tree, so this also bounds their work).
constexpr size_t kMaxListedFiles = 4096;

struct TPDFEmbeddedFile {
  std::string Key;  // the name tree's key (text-string bytes)
  // /UF, else /F of the file dictionary (text-string bytes, UTF-16LE turned UTF-16BE); may
  // be empty.
  std::string FileName;
  TPDFStream* Stream = nullptr;  // /EF /UF, else /EF /F; none when the entry holds no file
};

// Every entry of the tree, in tree order; an entry that is no file dictionary is listed
// without a stream. Never changes the document.
std::vector<TPDFEmbeddedFile> EmbeddedFiles(TPDFDocument& doc);

// What EmbedFile did.
// TreeUnusable: the tree's /Kids lead to no leaf.
enum class TPDFEmbedResult { Embedded, EmptyTitle, Unreadable, TitleTaken, TreeUnusable };

// Embeds the file at path under title (text-string bytes): the file is read first, so that a
// file that cannot be read changes nothing; then a file dictionary object (/F the name
// without its folder, /UF the same as text, /EF /F a new Flate-compressed stream with /Params
// /Size, /CreationDate, /ModDate and /Subtype the MIME type when given) enters the tree.
TPDFEmbedResult EmbedFile(TPDFDocument& doc, std::string_view title, const std::string& path,
                          std::string_view mimeType);

}  // namespace tessoran
