// SVG drawings as content operators, for a subset of SVG 1.1 that maps onto PDF paths
// exactly; anything outside it is refused with a reason rather than drawn differently.
//
// The subset:
// - one <svg> root with a viewBox, or width and height in user units (px or no unit); the
//   drawing is scaled uniformly into the box and centred (preserveAspectRatio xMidYMid meet);
// - elements g, path, rect (with rx/ry), circle, ellipse, line, polyline, polygon; title, desc
//   and metadata are skipped;
// - presentation attributes and style declarations fill, stroke, stroke-width, fill-rule,
//   stroke-linecap, stroke-linejoin, stroke-miterlimit, stroke-dasharray, display:none, and
//   opacity, fill-opacity and stroke-opacity of 1;
// - colours none, currentColor (black), #rgb, #rrggbb, rgb(r, g, b) and the sixteen basic
//   colour keywords with orange;
// - transform lists of matrix, translate, scale, rotate, skewX and skewY;
// - the whole path grammar, arcs included.
// Refused: text, images, gradients and patterns (defs, url()), clipping, masks, filters,
// markers, partial opacity, nested svg, use, and sizes in other units.
#pragma once

#include <string>
#include <string_view>

// The SVG text drawn into a box of width x height points with its lower-left corner at the
// origin, as operators wrapped in q/Q; false with error set when the text is outside the subset
// or malformed.
bool SvgToContent(std::string_view svg, double width, double height, std::string& content, std::string& error);
