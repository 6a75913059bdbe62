// SVG drawings turned into content operators: the placement into the box, each shape and
// style of the subset with the operators it gives, path grammar corners (implicit commands,
// packed numbers, arcs), and the refusals of everything outside the subset.
#include <gtest/gtest.h>

#include <string>

#include "uPDFSvg.h"

namespace {

std::string Svg(const std::string& body, const std::string& root = "viewBox=\"0 0 100 100\"") {
  return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" " + root + ">" + body + "</svg>";
}

std::string Convert(const std::string& svg, double w = 100, double h = 100) {
  std::string content, error;
  EXPECT_TRUE(SvgToContent(svg, w, h, content, error)) << error;
  return content;
}

TEST(SvgTest, PlacementFlipsAndCentresTheDrawing) {
  // A 100 x 50 drawing in a 200 x 200 box: scale 2, centred vertically, y flipped.
  EXPECT_EQ(Convert(Svg("", "viewBox=\"0 0 100 50\""), 200, 200), "q\n2 0 0 -2 0 150 cm\nQ\n");
  EXPECT_EQ(Convert(Svg("", "width=\"10px\" height=\"20\""), 10, 20), "q\n1 0 0 -1 0 20 cm\nQ\n");
  EXPECT_EQ(Convert(Svg("", "viewBox=\"-10 -10 20 20\""), 20, 20), "q\n1 0 0 -1 10 10 cm\nQ\n");
}

TEST(SvgTest, ShapesAndStylesGiveTheirOperators) {
  struct TCase {
    const char* Body;
    const char* Expected;  // the element's part, between the placement and the last Q
  };
  const TCase cases[] = {
      {"<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>", "q\n0 0 0 rg\n1 2 3 4 re\nf\nQ\n"},
      {"<rect width=\"3\" height=\"4\" fill=\"none\" stroke=\"#f00\" stroke-width=\"2\"/>",
       "q\n1 0 0 RG\n2 w 0 J 0 j 4 M\n0 0 3 4 re\nS\nQ\n"},
      {"<line x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\" stroke=\"blue\" style=\"stroke-linecap:round;stroke-dasharray:2\"/>",
       "q\n0 0 1 RG\n1 w 1 J 0 j 4 M\n[2 2] 0 d\n0 0 m\n5 5 l\nS\nQ\n"},
      {"<polygon points=\"0,0 10,0 5,8\" fill=\"rgb(0,128,255)\" fill-rule=\"evenodd\" stroke=\"black\"/>",
       "q\n0 0.502 1 rg\n0 0 0 RG\n1 w 0 J 0 j 4 M\n0 0 m\n10 0 l\n5 8 l\nh\nB*\nQ\n"},
      {"<polyline points=\"0 0 1 1 2\" fill=\"red\"/>", "q\nQ\n"},  // never filled; no stroke: nothing
      {"<g fill=\"#00ff00\" transform=\"translate(5 6) scale(2)\"><path d=\"M0 0L1 1z\"/></g>",
       "q\n2 0 0 2 5 6 cm\nq\n0 1 0 rg\n0 0 m\n1 1 l\nh\nf\nQ\nQ\n"},
      {"<path d=\"M1 1 2 2 3 3\" fill=\"none\" stroke=\"black\" stroke-width=\"0\"/>", "q\nQ\n"},
      {"<path d=\"m1 1 2 2h3v-1\" stroke=\"black\" fill=\"none\"/>",
       "q\n0 0 0 RG\n1 w 0 J 0 j 4 M\n1 1 m\n3 3 l\n6 3 l\n6 2 l\nS\nQ\n"},
      {"<path d=\"M0,0Q5,10,10,0T20,0\"/>",
       "q\n0 0 0 rg\n0 0 m\n3.3333 6.6667 6.6667 6.6667 10 0 c\n13.3333 -6.6667 16.6667 -6.6667 20 0 c\nf\nQ\n"},
      {"<path d=\"M1.5.5-2e1 3\"/>", "q\n0 0 0 rg\n1.5 0.5 m\n-20 3 l\nf\nQ\n"},
      {"<g style=\"display:none\"><rect width=\"1\" height=\"1\"/></g><title>t</title>", ""},
  };
  const std::string head = "q\n1 0 0 -1 0 100 cm\n";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Body);
    std::string content = Convert(Svg(c.Body));
    ASSERT_EQ(content.substr(0, head.size()), head);
    content = content.substr(head.size());
    EXPECT_EQ(content.substr(0, content.size() - 2), c.Expected);
  }
}

TEST(SvgTest, ArcsAndCirclesEndWhereTheyShould) {
  // A half circle of radius 5 from (0,0) to (10,0): two quarter curves ending exactly there.
  const std::string arc = Convert(Svg("<path d=\"M0 0A5 5 0 0 1 10 0\"/>"));
  EXPECT_NE(arc.find("0 0 m\n"), std::string::npos);
  EXPECT_NE(arc.find(" 5 -5 c\n"), std::string::npos) << arc;  // through the top (y down)
  EXPECT_NE(arc.find(" 10 0 c\n"), std::string::npos) << arc;
  // Packed flags, and radii too small for the chord are scaled up.
  const std::string packed = Convert(Svg("<path d=\"M0 0a1 1 0 1110 0\"/>"));
  EXPECT_NE(packed.find(" 10 0 c\n"), std::string::npos) << packed;
  const std::string circle = Convert(Svg("<circle cx=\"50\" cy=\"50\" r=\"10\"/>"));
  EXPECT_NE(circle.find("60 50 m\n"), std::string::npos);
  EXPECT_EQ(circle.find(" c\n", 0) != std::string::npos, true);
}

TEST(SvgTest, OutsideTheSubsetIsRefused) {
  const char* refused[] = {
      "<text x=\"0\" y=\"10\">Hi</text>",
      "<image href=\"a.png\" width=\"1\" height=\"1\"/>",
      "<defs><linearGradient id=\"g\"/></defs>",
      "<rect width=\"1\" height=\"1\" fill=\"url(#g)\"/>",
      "<rect width=\"1\" height=\"1\" opacity=\"0.5\"/>",
      "<rect width=\"1\" height=\"1\" style=\"fill-opacity:.3\"/>",
      "<rect width=\"1\" height=\"1\" clip-path=\"url(#c)\"/>",
      "<rect width=\"1\" height=\"1\" fill=\"papayawhip\"/>",
      "<rect width=\"-1\" height=\"1\"/>",
      "<path d=\"L1 1\"/>",
      "<path d=\"M0 0 X 1\"/>",
      "<path d=\"M0 0 A1 1 0 2 0 1 1\"/>",
      "<g transform=\"perspective(1)\"/>",
      "<rect width=\"1cm\" height=\"1\"/>",
      "<svg viewBox=\"0 0 1 1\"/>",
      "<use href=\"#x\"/>",
  };
  for (const char* body : refused) {
    SCOPED_TRACE(body);
    std::string content = "untouched", error;
    EXPECT_FALSE(SvgToContent(Svg(body), 100, 100, content, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(content.empty());
  }
  std::string content, error;
  for (const std::string& doc :
       {std::string("not xml"), std::string("<html/>"), Svg("", "viewBox=\"0 0 0 5\""), Svg("", ""), std::string()})
    EXPECT_FALSE(SvgToContent(doc, 100, 100, content, error)) << doc;
  EXPECT_FALSE(SvgToContent(Svg(""), 0, 100, content, error));
  // Deep nesting is bad input, not a crash.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<g>";
  for (int i = 0; i < 5000; ++i) deep += "</g>";
  EXPECT_FALSE(SvgToContent(Svg(deep), 100, 100, content, error));
}

}  // namespace
