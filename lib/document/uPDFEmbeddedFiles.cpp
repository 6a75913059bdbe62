/*
 * Lists and adds the files held in the catalog's /Names /EmbeddedFiles name tree. Listing walks at
 * most kMaxListedFiles entries and reads from each file specification a name and a stream,
 * preferring /UF to /F for both and leaving a field empty when it is missing. Embedding checks the
 * title and the file before it touches the document, then reads the file whole. It builds an
 * embedded file stream with its size and dates, wraps it in a file specification and sets that
 * under the title, creating /Names and the tree when they are absent. Both paths find the tree
 * through FileTree, which never creates anything.
 */
#include "uPDFEmbeddedFiles.h"

#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <utility>

#include "uPDFDocument.h"
#include "uPDFDocumentActions.h"
#include "uPDFNames.h"
#include "uPDFTextUtils.h"
#include "uPDFTrees.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

namespace {

// Null when the catalog, its /Names dictionary or the tree is absent, so listing an empty document
// gives no entries and the title check in EmbedFile passes.
TPDFDictionary* FileTree(TPDFDocument& doc) {
  TPDFDictionary* catalog = ExistingCatalog(doc);
  TPDFDictionary* names = catalog ? catalog->GetDictionary(pdfkey::kNames) : nullptr;
  return names ? names->GetDictionary(pdfkey::kEmbeddedFiles) : nullptr;
}

// A string entry; UTF-16LE behind FF FE, which some writers use for file names, is turned
// into the UTF-16BE text strings are.
std::string TextEntry(TPDFDictionary* dict, std::string_view key) {
  // A missing or non-string entry gives an empty string, which lets EmbeddedFiles fall back from
  // /UF to /F.
  TPDFObject* value = dict->GetValue(key, true);
  if (!value || !value->Is(TPDFKind::String)) return {};
  std::string text = static_cast<TPDFString*>(value)->Value;
  // Only even lengths are swapped, pair by pair, the mark included: FF FE 41 00 becomes FE FF 00
  // 41.
  if (text.size() >= 2 && text.size() % 2 == 0 && static_cast<unsigned char>(text[0]) == 0xFF &&
      static_cast<unsigned char>(text[1]) == 0xFE) {
    for (size_t i = 0; i < text.size(); i += 2) std::swap(text[i], text[i + 1]);
  }
  return text;
}

// A file's modification time as a PDF date in local time; empty when unknown.
std::string FileDate(const std::string& path) {
  // Empty when stat fails or the time cannot be split; the modification time is split with
  // gmtime_r and passed to PDFDateOf with true.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  std::tm utc{};
  const std::time_t when = info.st_mtime;
  if (!gmtime_r(&when, &utc)) return {};
  return PDFDateOf(utc, true);
}

}  // namespace

std::vector<TPDFEmbeddedFile> tessoran::EmbeddedFiles(TPDFDocument& doc) {
  std::vector<TPDFEmbeddedFile> files;
  // An entry whose value is not a dictionary is still listed, with its key alone.
  for (TPDFNameTreeEntry& entry : NameTreeList(FileTree(doc), kMaxListedFiles)) {
    TPDFEmbeddedFile file;
    file.Key = std::move(entry.Key);
    TPDFObject* value = ResolveObject(entry.Value);
    if (TPDFDictionary* fileEntry = value ? value->AsDictionary() : nullptr) {
      file.FileName = TextEntry(fileEntry, pdfkey::kFileSpecUF);
      if (file.FileName.empty()) file.FileName = TextEntry(fileEntry, pdfkey::kFileSpecF);
      if (TPDFDictionary* ef = fileEntry->GetDictionary(pdfkey::kEF)) {
        file.Stream = ef->GetStream(pdfkey::kFileSpecUF);
        if (!file.Stream) file.Stream = ef->GetStream(pdfkey::kFileSpecF);
      }
    }
    files.push_back(std::move(file));
  }
  return files;
}

TPDFEmbedResult tessoran::EmbedFile(TPDFDocument& doc, std::string_view title, const std::string& path,
                                    std::string_view mimeType) {
  // Every refusal below returns before the document is changed: empty title, a title already in
  // the tree, a path that is not a regular file, and a file that cannot be opened or read.
  if (title.empty()) return TPDFEmbedResult::EmptyTitle;
  if (TPDFDictionary* tree = FileTree(doc); tree && NameTreeLookup(tree, title)) return TPDFEmbedResult::TitleTaken;
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return TPDFEmbedResult::Unreadable;
  std::ifstream in(path, std::ios::binary);
  if (!in) return TPDFEmbedResult::Unreadable;
  // The whole file is held in memory; its byte count becomes /Params /Size.
  const TBytes content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return TPDFEmbedResult::Unreadable;
  const std::string date = FileDate(path);

  TPDFStructure& pool = doc.Parser();
  TPDFDictionary* catalog = doc.GetCatalog();
  TPDFDictionary* names = catalog->GetDictionary(pdfkey::kNames);
  if (!names) {
    names = pool.NewDictionary();
    catalog->SetValue(pdfkey::kNames, names);
  }
  TPDFDictionary* tree = names->GetDictionary(pdfkey::kEmbeddedFiles);
  if (!tree) {
    tree = pool.NewDictionary();
    // A new tree starts as a single node with an empty /Names array for NameTreeSet to fill.
    tree->SetValue(pdfkey::kTreeNames, pool.NewArray());
    names->SetValue(pdfkey::kEmbeddedFiles, tree);
  }
  TPDFStream* stream = pool.NewStream({});
  stream->SetData(content, true);
  stream->Dict->SetValue(pdfkey::kType, pool.NewName(pdfkey::kEmbeddedFile));
  if (!mimeType.empty()) stream->Dict->SetValue(pdfkey::kSubtype, pool.NewName(mimeType));
  TPDFDictionary* params = pool.NewDictionary();
  params->SetValue(pdfkey::kParamsSize, pool.NewNumber(static_cast<double>(content.size())));
  if (!date.empty()) {
    params->SetValue(pdfkey::kCreationDate, pool.NewString(date));
    params->SetValue(pdfkey::kModDate, pool.NewString(date));
  }
  stream->Dict->SetValue(pdfkey::kParams, params);

  // The file name is what follows the last slash: "/tmp/a.txt" gives "a.txt", and a path without a
  // slash is used whole.
  const size_t slash = path.find_last_of('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  TPDFDictionary* fileEntry = pool.NewDictionary();
  fileEntry->SetValue(pdfkey::kType, pool.NewName(pdfkey::kFilespec));
  fileEntry->SetValue(pdfkey::kFileSpecF, pool.NewString(base));
  // /UF is added only when the name decodes as UTF-8; /F always holds the raw bytes.
  if (std::u32string chars; DecodeUtf8(base, chars))
    fileEntry->SetValue(pdfkey::kFileSpecUF, pool.NewString(UnicodeToPDFText(chars)));
  TPDFDictionary* ef = pool.NewDictionary();
  ef->SetValue(pdfkey::kFileSpecF, doc.AddObjectRef(stream));
  fileEntry->SetValue(pdfkey::kEF, ef);
  // The file specification goes into the tree by reference; a tree NameTreeSet cannot change gives
  // TreeUnusable.
  if (!NameTreeSet(tree, title, doc.AddObjectRef(fileEntry))) return TPDFEmbedResult::TreeUnusable;
  return TPDFEmbedResult::Embedded;
}
