// The selected page's content streams as layers through the library object: counting with
// the pending drawing layer, selecting, moving, deleting, combining, reading and replacing
// content, that looking changes nothing, and the refusals.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "../document/PdfFixture.h"
#include "TTessoran.h"

namespace {

std::string Deflated(const std::string& text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
           static_cast<uLong>(text.size()));
  out.resize(size);
  return out;
}

std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// One page whose content is a Flate stream and a stream in a filter the library cannot decode.
std::string TwoForeignStreams(const std::string& trailerExtra = "/Root 1 0 R") {
  return fixture::Classic({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                           {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                           {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents [4 0 R 5 0 R] >>"},
                           {4, Stream("/Filter /FlateDecode", Deflated("0 0 m 10 10 l S "))},
                           {5, Stream("/Filter /JBIG2Decode", "opaque")}},
                          trailerExtra)
      .Bytes;
}

TEST(LayersTest, DrawSelectMoveDeleteAndCombine) {
  TTessoran lib;
  EXPECT_EQ(lib.LayerCount(), 1);  // the new page's drawing layer, not yet made
  EXPECT_EQ(lib.LayerSafe(), 1);
  EXPECT_EQ(lib.EditableLayer(), 1);
  EXPECT_EQ(lib.SetPageContent("1 0 0 RG"), 1);
  EXPECT_EQ(lib.NewLayer(), 1);
  EXPECT_EQ(lib.SetPageContent("0 1 0 RG"), 1);
  EXPECT_EQ(lib.NewLayer(), 1);
  EXPECT_EQ(lib.SetPageContent("0 0 1 RG"), 1);
  ASSERT_EQ(lib.LayerCount(), 3);

  auto contents = [&] {
    std::vector<std::string> out;
    for (int32_t i = 1; i <= lib.LayerCount(); ++i) {
      lib.SelectLayer(i);
      out.push_back(lib.GetPageContent());
    }
    return out;
  };
  EXPECT_EQ(contents(), (std::vector<std::string>{"1 0 0 RG ", "0 1 0 RG ", "0 0 1 RG "}));

  // Drawing continues the selected layer only; content ends in a blank, ready for the next
  // operator.
  ASSERT_EQ(lib.SelectLayer(1), 1);
  EXPECT_EQ(lib.EncapsulateLayer(), 1);
  EXPECT_EQ(lib.GetPageContent(), "q 1 0 0 RG  Q ");
  EXPECT_EQ(lib.ReplaceTag("RG", "rg"), 1);
  EXPECT_EQ(lib.ReplaceTag("nothing", "x"), 0);
  EXPECT_EQ(lib.ReplaceTag("", "x"), 0);
  EXPECT_EQ(lib.ReplaceTag("0", "00"), 2);  // replacements are not searched again
  EXPECT_EQ(lib.GetPageContent(), "q 1 00 00 rg  Q ");

  EXPECT_EQ(lib.MoveLayer(3, 1), 1);
  EXPECT_EQ(contents(), (std::vector<std::string>{"0 0 1 RG ", "q 1 00 00 rg  Q ", "0 1 0 RG "}));
  for (auto [from, to] : std::vector<std::pair<int, int>>{{0, 1}, {1, 4}, {4, 1}, {-1, 2}}) {
    EXPECT_EQ(lib.MoveLayer(from, to), 0) << from << " " << to;
  }
  EXPECT_EQ(lib.DeleteLayer(2), 1);
  EXPECT_EQ(lib.DeleteLayer(3), 0);
  EXPECT_EQ(contents(), (std::vector<std::string>{"0 0 1 RG ", "0 1 0 RG "}));
  EXPECT_EQ(lib.SelectLayer(0), 0);
  EXPECT_EQ(lib.SelectLayer(3), 0);

  EXPECT_EQ(lib.CombineLayers(), 1);
  EXPECT_EQ(lib.LayerCount(), 1);
  EXPECT_EQ(lib.GetPageContent(), "q\n0 0 1 RG  0 1 0 RG \nQ\n ");

  // The layers survive a save.
  TTessoran other;
  ASSERT_EQ(other.LoadFromString(lib.SaveToString()), 1);
  EXPECT_EQ(other.LayerCount(), 1);
  EXPECT_EQ(other.GetPageContent(), "q\n0 0 1 RG  0 1 0 RG \nQ\n ");
}

TEST(LayersTest, ForeignStreamsAreReadNotChangedByLooking) {
  const std::string file = TwoForeignStreams();
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(file), 1);
  const std::string before = lib.SaveToString();
  // Two streams the library did not make, and the layer drawing would add.
  EXPECT_EQ(lib.LayerCount(), 3);
  EXPECT_EQ(lib.LayerSafe(), 1);
  EXPECT_EQ(lib.GetPageContent(), "");
  EXPECT_EQ(lib.SaveToString(), before);

  EXPECT_EQ(lib.SelectLayer(2), 0);  // cannot be decoded: the selection stays
  EXPECT_EQ(lib.LayerSafe(), 1);
  ASSERT_EQ(lib.SelectLayer(1), 1);
  EXPECT_EQ(lib.LayerSafe(), 0);
  EXPECT_EQ(lib.GetPageContent(), "0 0 m 10 10 l S ");
  EXPECT_EQ(lib.CombineLayers(), 0);  // the opaque stream would be lost
  EXPECT_EQ(lib.LayerCount(), 2);     // selecting a stream made /Contents drawable, nothing more

  // Drawing into a selected foreign layer rewrites it decoded, and leaves the other alone.
  EXPECT_EQ(lib.SetPageContent("0 0 m 20 20 l S "), 1);
  TTessoran other;
  ASSERT_EQ(other.LoadFromString(lib.SaveToString()), 1);
  ASSERT_EQ(other.SelectLayer(1), 1);
  EXPECT_EQ(other.GetPageContent(), "0 0 m 20 20 l S ");
  EXPECT_EQ(other.SelectLayer(2), 0);

  // Unsafe layers continue the last stream itself.
  TTessoran unsafe;
  ASSERT_EQ(unsafe.LoadFromString(file), 1);
  EXPECT_EQ(unsafe.UseUnsafeLayers(1), 1);
  EXPECT_EQ(unsafe.LayerCount(), 3);  // the last stream cannot be decoded: a new layer still
  ASSERT_EQ(unsafe.DeleteLayer(2), 1);
  EXPECT_EQ(unsafe.LayerCount(), 1);
  EXPECT_EQ(unsafe.LayerSafe(), 0);
  EXPECT_EQ(unsafe.GetPageContent(), "0 0 m 10 10 l S ");
}

TEST(LayersTest, RefusingDocumentsChangeNothing) {
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(TwoForeignStreams("/Root 1 0 R /Encrypt << /Filter /FooSecurity /V 2 /R 3 >> "
                                                 "/ID [<00112233445566778899aabbccddeeff> "
                                                 "<00112233445566778899aabbccddeeff>]")),
            1);
  const int32_t layers = lib.LayerCount();
  EXPECT_EQ(lib.NewLayer(), 0);
  EXPECT_EQ(lib.SelectLayer(1), 0);
  EXPECT_EQ(lib.MoveLayer(1, 2), 0);
  EXPECT_EQ(lib.DeleteLayer(1), 0);
  EXPECT_EQ(lib.CombineLayers(), 0);
  EXPECT_EQ(lib.EncapsulateLayer(), 0);
  EXPECT_EQ(lib.SetPageContent("x"), 0);
  EXPECT_EQ(lib.ReplaceTag("0", "1"), 0);
  EXPECT_EQ(lib.LayerCount(), layers);
}

}  // namespace
