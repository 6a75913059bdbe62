// One slot of a document's object store: an indirect object, parsed from its source text on
// first use. The value belongs to the document's object pool; the slot holds it.
#pragma once

#include <cstdint>
#include <string_view>

#include "uPDFStructure.h"

class TPDFDocument;

namespace tessoran {

// Checks that text starts with the header "num gen obj" of the object (bytes before the number
// are skipped) and sets rest to what follows the keyword and its whitespace.
bool SplitObjectText(std::string_view text, int32_t num, int32_t gen, std::string_view& rest);

}  // namespace tessoran

// One cross-reference entry recorded at load, or one entry of the table the writer wrote.
struct TXRefItem {
  int32_t ObjNum = 0;
  int32_t GenNum = 0;       // 0 for object-stream members
  int64_t Offset = 0;       // in the source (loader) or in the output (writer); 0 for members
  bool InUse = false;
  bool Compressed = false;  // member of an object stream
  int32_t ContainerNum = 0; // object stream holding a member
  int32_t Index = 0;        // position of a member within its object stream
};

class TPDFIndObj {
 public:
  TPDFIndObj(TPDFDocument* doc, int32_t num, int32_t gen) : Document(doc), ObjNum(num), GenNum(gen) {}
  TPDFIndObj(const TPDFIndObj&) = delete;
  TPDFIndObj& operator=(const TPDFIndObj&) = delete;

  TPDFDocument* Document;
  int32_t ObjNum;
  int32_t GenNum;
  // Set when parsing starts, so a failed parse also counts and a reference cycle met while
  // parsing (a stream /Length naming its own object) ends instead of recursing.
  bool Parsed = false;
  TPDFObject* Value = nullptr;  // held; owned by the document's pool
  int64_t SourceOffset = 0;
  int64_t SourceLength = 0;
  bool Decrypted = false;  // the value is in plain form
  bool Unloaded = false;   // Text holds the object's complete text instead of a value
  TBytes Text;
  bool InSwapFile = false;  // the unloaded text went to the document's swap file
  bool Compressed = false;  // member of an object stream of the source
  bool FromSource = false;  // built from the source's cross-reference data at load
  int32_t ContainerNum = 0;
  int32_t Index = 0;

  // The value, parsed on first use; nothing only while a parse of this slot is under way.
  TPDFObject* GetValue();
  // Parses the slot's text again into a new value (the null object when it does not parse).
  void Parse();
  // The text the value is parsed from: the held text of an unloaded object, the member text
  // of an object-stream member, or the source bytes of the slot's span.
  TBytes GetSourceText() const;
  // The complete text for writing: "num gen obj", the value, "endobj" (parses first).
  TBytes GetText();
  // Replaces the value (the old one is released) and marks the slot parsed.
  void SetValue(TPDFObject* value);
  // Decrypts the value once, when the document's security handler can.
  void EnsureDecrypted();
  // Encrypts a decrypted value again in place and clears the mark. (The writer does not need
  // this: it writes an encrypted copy of the text and keeps the value plain.)
  void Reencrypt();
  // Replaces the value by its text (in memory, or in the swap file when large).
  void Unload();

 private:
  friend class TPDFDocument;
  void ReleaseValue();
};
