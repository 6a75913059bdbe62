/*
 * Decodes the streams that loading depends on and accepts the abbreviated filter names /Fl and
 * /A85. It does this by decoding a copy of the stream whose dictionary has those names written out
 * in full. The copy lives in a local pool, so the document's own dictionary is never changed.
 */
#include "uPDFStreamDecode.h"

namespace {

// Rewrites the name in place to the full filter name; returns false, leaving it untouched, for
// null or any other name.
bool RenameAbbreviation(TPDFName* name) {
  if (!name) return false;
  if (name->Value == "Fl") name->Value = "FlateDecode";
  else if (name->Value == "A85") name->Value = "ASCII85Decode";
  else return false;
  return true;
}

}  // namespace

TBytes DecodeStructuralStream(const TPDFStream& stream) {
  TPDFObject* filter = stream.Dict->GetValue("Filter", true);
  bool abbreviated = false;
  if (filter && filter->Kind() == TPDFKind::Name) {
    auto v = static_cast<TPDFName*>(filter)->Value;
    abbreviated = v == "Fl" || v == "A85";
  } else if (filter && filter->Kind() == TPDFKind::Array) {
    for (TPDFObject* item : static_cast<TPDFArray*>(filter)->Items())
      if (item && item->Kind() == TPDFKind::Name)
        abbreviated = abbreviated || static_cast<TPDFName*>(item)->Value == "Fl" || static_cast<TPDFName*>(item)->Value == "A85";
  }
  // Without an abbreviation the stream decodes as it is and no copy is made.
  if (!abbreviated) return stream.DecodedData();
  // Decode a renamed copy; the document's own objects stay as they are.
  TPDFStructure pool;
  // The copy comes from printing the dictionary and parsing the text back, so its objects belong
  // to the local pool.
  TPDFObject* dict = pool.Parse(stream.Dict->ToText());
  // If the printed text does not parse back into a dictionary, the original decodes unchanged.
  if (!dict || !dict->AsDictionary()) return stream.DecodedData();
  TPDFObject* f = dict->AsDictionary()->GetValue("Filter", false);
  if (f && f->Kind() == TPDFKind::Name) RenameAbbreviation(static_cast<TPDFName*>(f));
  if (f && f->Kind() == TPDFKind::Array)
    for (TPDFObject* item : static_cast<TPDFArray*>(f)->Items()) RenameAbbreviation(item ? item->AsName() : nullptr);
  TPDFStream* copy = pool.NewStream(stream.Data);
  copy->SetDictionary(dict->AsDictionary());
  return copy->DecodedData();
}
