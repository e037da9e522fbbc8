#pragma once

// Lengths of a QTextDocument are pixels at 96 dots per inch; RTF counts twips (1/1440 inch).
constexpr double kTwipsPerPixel = 15.0;

// Column width of a table whose width is not fixed: an A4 page with 2 cm margins.
constexpr int kDefaultTextWidthTwips = 9638;
