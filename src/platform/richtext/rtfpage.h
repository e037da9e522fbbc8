#pragma once

#include <QTextFormat>

// What an RTF file of a word processor carries besides its text: the page, in twips (0: not given).
struct RtfPageSetup {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const RtfPageSetup &) const = default;
};

// A character format property: the object replacement character carrying it stands for the page number
// field of a header or footer.
inline constexpr int kPageNumberFieldProperty = QTextFormat::UserProperty + 0x5046;
