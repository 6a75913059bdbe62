/*
 * Tests the object model through TPDFStructure pools, which create every object and count those
 * still alive. Dictionaries keep entry order, intern their key names, look keys up through an
 * index once they are large, and resolve references through the pool's OnLookupIndirect. Arrays,
 * streams, rectangles, numbers, name trees and string lists are checked for their index, length
 * and ordering rules.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "uPDFRectangle.h"
#include "uPDFStringList.h"
#include "uPDFStructure.h"

namespace {

TEST(Dictionary, SetValueReplacesInPlaceAndRefusesItself) {
  TPDFStructure pool;
  TPDFDictionary* d = pool.NewDictionary();
  d->SetValue("A", pool.NewNumber(1));
  d->SetValue("B", pool.NewNumber(2));
  // Replacing A keeps it at index 0 rather than appending it.
  d->SetValue("A", pool.NewNumber(3));
  ASSERT_EQ(d->Count(), 2);
  EXPECT_EQ(d->EntryAt(0).first->Value, "A");
  EXPECT_EQ(d->GetInteger("A", 0), 3);
  // A dictionary set as its own value is refused, so no key C is added.
  d->SetValue("C", d);
  EXPECT_EQ(d->Count(), 2);
  EXPECT_EQ(d->GetValue("C"), nullptr);
}

TEST(Dictionary, SharedKeyNamesAreInternedAndSurviveDeletion) {
  TPDFStructure pool;
  TPDFName* existing = pool.NewName("Type");  // e.g. made by the parser as a value
  TPDFDictionary* a = pool.NewDictionary();
  TPDFDictionary* b = pool.NewDictionary();
  // Both keys reuse the name object made above instead of new ones, and that object is marked
  // Shared.
  a->SetValue("Type", pool.NewName("Page"));
  b->SetValue("Type", pool.NewName("Pages"));
  EXPECT_EQ(a->EntryAt(0).first, existing);
  EXPECT_EQ(b->EntryAt(0).first, existing);
  EXPECT_TRUE(existing->Shared);
  // Deleting the key from a leaves the shared name alive for b.
  a->DeleteKey("Type");
  EXPECT_EQ(a->Count(), 0);
  EXPECT_EQ(b->GetType(), "Pages");
  EXPECT_EQ(b->EntryAt(0).first->Value, "Type");
}

TEST(Dictionary, TypedReadsResolveAndFallBack) {
  TPDFStructure pool;
  TPDFNumeric* target = pool.NewNumber(42);
  pool.OnLookupIndirect = [&](TPDFIndRef*, int32_t num, int32_t) -> TPDFObject* {
    return num == 7 ? target : nullptr;
  };
  TPDFDictionary* d = pool.NewDictionary();
  d->SetValue("N", pool.NewReference(7, 0));
  d->SetValue("Missing", pool.NewReference(8, 0));
  d->SetValue("S", pool.NewString("txt"));
  d->SetValue("Nm", pool.NewName("nm"));
  // Typed reads resolve references: 7 yields 42. Reference 8 resolves to nothing and a string is
  // no integer, so both give the default.
  EXPECT_EQ(d->GetInteger("N", -1), 42);
  EXPECT_EQ(d->GetInteger("Missing", -1), -1);
  EXPECT_EQ(d->GetInteger("S", -1), -1);
  EXPECT_EQ(d->GetText("S"), "txt");
  EXPECT_EQ(d->GetText("Nm"), "nm");
  // GetText reads strings and names only, so the number behind N gives an empty string.
  EXPECT_EQ(d->GetText("N"), "");
  // The second argument chooses whether to resolve; false returns the reference itself.
  EXPECT_EQ(d->GetValue("N", false)->Kind(), TPDFKind::IndRef);
  EXPECT_EQ(d->GetValue("N", true), target);
}

// Dictionaries past a few entries look keys up through an index: every edit keeps it right.
TEST(Dictionary, LargeDictionariesFindWhatTheirEntriesHold) {
  TPDFStructure pool;
  TPDFDictionary* d = pool.NewDictionary();
  std::map<std::string, int> model;
  uint32_t seed = 12345;
  // A fixed-seed linear congruential generator, so every run replays the same 3000 edits over 60
  // keys.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  for (int step = 0; step < 3000; ++step) {
    const std::string key = "K" + std::to_string(next() % 60);
    const int value = static_cast<int>(next() % 1000);
    // Two steps in six set a value, one removes, one deletes, and two append, but only for an
    // absent key.
    switch (next() % 6) {
      case 0:
      case 1:
        d->SetValue(key, pool.NewNumber(value));
        model[key] = value;
        break;
      case 2:
        d->RemoveKey(key);
        model.erase(key);
        break;
      case 3:
        d->DeleteKey(key);
        model.erase(key);
        break;
      default:
        if (!model.count(key)) {
          d->AppendValue(key, pool.NewNumber(value));
          model[key] = value;
        }
    }
    if (step == 1500) {
      d->Clear();
      model.clear();
    }
    // After every edit the count and all 60 lookups are compared with the model, so a stale index
    // shows up at the step that caused it.
    ASSERT_EQ(d->Count(), static_cast<int>(model.size())) << step;
    for (int k = 0; k < 60; ++k) {
      const std::string name = "K" + std::to_string(k);
      const auto it = model.find(name);
      ASSERT_EQ(d->GetInteger(name, -1), it == model.end() ? -1 : it->second) << step << " " << name;
    }
  }
  // A repeated key in a file: the last one counts, in small and large dictionaries alike.
  for (int extra : {2, 40}) {
    std::string text = "<< /Dup 1";
    for (int i = 0; i < extra; ++i) text += " /E" + std::to_string(i) + " " + std::to_string(i);
    text += " /Dup 99 >>";
    TPDFObject* parsed = pool.Parse(text);
    ASSERT_TRUE(parsed && parsed->AsDictionary()) << extra;
    EXPECT_EQ(parsed->AsDictionary()->GetInteger("Dup", 0), 99) << extra;
  }
}

TEST(Dictionary, AssignAcrossPoolsCopiesByText) {
  TPDFStructure a, b;
  TPDFDictionary* src = a.NewDictionary();
  src->SetValue("K", a.NewArrayOf({a.NewNumber(1), a.NewReference(3, 0)}));
  TPDFDictionary* dst = b.NewDictionary();
  dst->SetValue("Old", b.NewNull());
  // Assigning from another pool copies by text, so the old entries go and the new value belongs to
  // pool b.
  dst->Assign(src);
  ASSERT_EQ(dst->Count(), 1);
  EXPECT_EQ(dst->GetValue("K")->Owner, &b);
  EXPECT_EQ(dst->ToText(), src->ToText());
}

TEST(Pool, ReleaseFreesOnlyUnheldObjects) {
  TPDFStructure pool;
  TPDFArray* arr = pool.NewArray();
  TPDFNumeric* held = pool.NewNumber(1);
  TPDFNumeric* loose = pool.NewNumber(2);
  arr->Add(held);
  int before = pool.Count();
  // A held object is not freed, so the count stays the same and the array still points to it.
  pool.Release(held);
  EXPECT_EQ(pool.Count(), before);
  EXPECT_EQ(arr->ItemAt(0), held);
  pool.Release(loose);
  EXPECT_EQ(pool.Count(), before - 1);
  // Deleting from a container still releases while held: the item stays in the pool.
  arr->Delete(0);
  EXPECT_EQ(pool.Count(), before - 1);
  pool.Release(held);
  EXPECT_EQ(pool.Count(), before - 2);
}

TEST(Pool, ReleaseOfManyObjectsStaysCheap) {
  TPDFStructure pool;
  std::vector<TPDFObject*> objs;
  // Releasing 200000 loose objects one at a time must leave the pool empty.
  for (int i = 0; i < 200000; ++i) objs.push_back(pool.NewNumber(i));
  for (TPDFObject* o : objs) pool.Release(o);
  EXPECT_EQ(pool.Count(), 0);
}

TEST(Pool, ShiftReferences) {
  TPDFStructure pool;
  TPDFIndRef* r = pool.NewReference(5, 2);
  TPDFArray* a = pool.NewArrayOf({pool.NewReference(1, 0)});
  // Adds 10 to every reference number in the pool, held or loose. true also sets the generations
  // to 0, so 5 2 R becomes 15 0 R.
  pool.ShiftReferences(10, true);
  EXPECT_EQ(r->RefNum, 15);
  EXPECT_EQ(r->RefGen, 0);
  EXPECT_EQ(a->ToText(), "[ 11 0 R ]");
}

TEST(Array, IndexRules) {
  TPDFStructure pool;
  TPDFArray* a = pool.NewArrayOf({pool.NewNumber(1)});
  a->Delete(0);
  EXPECT_EQ(a->Count(), 0);
  a->Insert(0, pool.NewNumber(1));
  a->Insert(a->Count(), pool.NewNumber(2));
  // Insert at Count() appends, while an index one past it is ignored.
  a->Insert(a->Count() + 1, pool.NewNumber(3));
  EXPECT_EQ(a->ToText(), "[ 1 2 ]");
  a->Add(pool.NewNumber(3));
  // Move(0, 2) takes the first item out and puts it at index 2, so [1 2 3] becomes [2 3 1].
  a->Move(0, 2);
  EXPECT_EQ(a->ToText(), "[ 2 3 1 ]");
  // SetItem ignores an index past the end. Remove matches a newly made 3, so items are compared by
  // text, not by identity.
  a->SetItem(5, pool.NewNumber(9));
  a->Remove(pool.NewNumber(3), true);
  EXPECT_EQ(a->ToText(), "[ 2 1 ]");
  EXPECT_EQ(a->IndexOfText(pool.NewNumber(1)), 1);
  EXPECT_TRUE(a->ContainsText("2"));
}

TEST(Stream, SetDataKeepsLengthAndFilter) {
  TPDFStructure pool;
  TPDFStream* s = pool.NewStream("abc");
  EXPECT_EQ(s->Dict->GetInteger("Length", 0), 3);
  s->Dict->SetValue("DecodeParms", pool.NewDictionary());
  // true compresses the data and sets /Filter to FlateDecode and /Length to the compressed size,
  // leaving DecodeParms in place.
  s->SetData(std::string(1000, 'x'), true);
  EXPECT_EQ(s->Dict->GetText("Filter"), "FlateDecode");
  EXPECT_EQ(s->Dict->GetInteger("Length", 0), static_cast<int>(s->Data.size()));
  EXPECT_TRUE(s->Dict->Contains("DecodeParms"));
  s->Dict->DeleteKey("DecodeParms");
  EXPECT_EQ(s->DecodedData(), std::string(1000, 'x'));
  // Without compression the Filter entry is removed, so the data read back as given.
  s->SetData("plain", false);
  EXPECT_FALSE(s->Dict->Contains("Filter"));
  EXPECT_EQ(s->DecodedData(), "plain");
}

TEST(Rectangle, NormalisesWithoutTouchingTheArray) {
  TPDFStructure pool;
  // The corners are given upper-right first. The rectangle reports them in order while the array
  // keeps its own order.
  TPDFArray* a = pool.NewIntegerArray({612, 792, 0, 0});
  TPDFRectangle r(a);
  ASSERT_TRUE(r.IsValid());
  EXPECT_EQ(r.Left(), 0);
  EXPECT_EQ(r.Bottom(), 0);
  EXPECT_EQ(r.Right(), 612);
  EXPECT_EQ(r.Top(), 792);
  EXPECT_EQ(r.Side(2 + 128), 612);
  EXPECT_EQ(a->ToText(), "[ 612 792 0 0 ]");
  // The rectangle reads the array on each call, so a changed item shows at once.
  static_cast<TPDFNumeric*>(a->ItemAt(0))->Value = 700;
  EXPECT_EQ(r.Right(), 700);
  // Three items, or a reference among the four, make an invalid rectangle.
  EXPECT_FALSE(TPDFRectangle(pool.NewIntegerArray({1, 2, 3})).IsValid());
  EXPECT_FALSE(TPDFRectangle(pool.NewArrayOf({pool.NewNumber(0), pool.NewNumber(0), pool.NewNumber(1),
                                              pool.NewReference(1, 0)}))
                   .IsValid());
}

TEST(Numeric, AsIntegerRoundsHalfToEven) {
  TPDFStructure pool;
  // 2.5 goes to 2 and 3.5 to 4, the even neighbour, and values past the int32 range saturate.
  EXPECT_EQ(pool.NewNumber(2.5)->AsInteger(), 2);
  EXPECT_EQ(pool.NewNumber(3.5)->AsInteger(), 4);
  EXPECT_EQ(pool.NewNumber(-2.6)->AsInteger(), -3);
  EXPECT_EQ(pool.NewNumber(1e30)->AsInteger(), INT32_MAX);
}

TEST(NameTree, AddKeepsByteOrderAndFindsReferences) {
  TPDFStructure pool;
  TPDFDictionary* root = pool.NewDictionary();
  TPDFNameTree t(&pool, root);
  // A root without Kids is a single node, and Add keeps its entries sorted by bytes.
  ASSERT_TRUE(t.SingleNode);
  t.Add("b", pool.NewReference(2, 0));
  t.Add("a", pool.NewReference(1, 0));
  t.Add("c", pool.NewNumber(3));
  EXPECT_EQ(t.Count(), 3);
  EXPECT_EQ(t.NameAt(1), "a");
  EXPECT_EQ(t.NameAt(3), "c");
  EXPECT_EQ(t.Find("b")->ToText(), "2 0 R");
  // Find returns only references: the number stored under c is found by Contains but not by Find.
  EXPECT_EQ(t.Find("c"), nullptr);
  EXPECT_TRUE(t.Contains("c"));
  TPDFDictionary* kidsRoot = pool.NewDictionary();
  kidsRoot->SetValue("Kids", pool.NewArray());
  TPDFNameTree k(&pool, kidsRoot);
  // A root with Kids is not a single node, and Add leaves it with no entries.
  k.Add("x", pool.NewReference(1, 0));
  EXPECT_EQ(k.Count(), 0);
}

TEST(StringList, SortedAddIgnoresDuplicatesAndAcceptsThemWhenAsked) {
  TCaseSensitiveStringList l;
  l.SetSorted(true);
  l.Add("b");
  l.Add("a");
  // Adding a string a sorted list already holds returns its index, 1 for b, and adds nothing.
  EXPECT_EQ(l.Add("b"), 1);
  EXPECT_EQ(l.Count(), 2);
  l.Duplicates = TCaseSensitiveStringList::TDuplicates::Accept;
  l.Add("a");
  EXPECT_EQ(l.Count(), 3);
  // IndexOf gives the first of several equal strings, and -1 when the string is absent.
  EXPECT_EQ(l.IndexOf("a"), 0);
  EXPECT_EQ(l.IndexOf("z"), -1);
  // A sorted list ignores inserts at a given position.
  l.Insert(0, "ignored");
  EXPECT_EQ(l.Count(), 3);
}

TEST(StringList, CaseSensitivityDecidesEquality) {
  TCaseSensitiveStringList l;
  l.Add("Helv");
  EXPECT_EQ(l.IndexOf("helv"), -1);
  // Switching to case-insensitive comparison makes helv match Helv.
  l.SetCaseSensitive(false);
  EXPECT_EQ(l.IndexOf("helv"), 0);
}

}  // namespace
