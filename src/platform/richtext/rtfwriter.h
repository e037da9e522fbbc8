#pragma once

#include "rtfpage.h"

#include <QByteArray>

class QTextDocument;

// Writes a QTextDocument as RTF, in a stable dialect that routines working on the RTF text rely on:
// - every paragraph ends with "\par" and the text ends with "\par" CR LF "}";
// - "\par" CR LF "}" occurs nowhere else;
// - strike-out opens with "\strike " and closes with an explicit "\strike0 ", both followed by a blank and
//   never glued to a preceding control word, and is closed at the end of every paragraph;
// - the euro sign is "\'80", other characters of code page 1252 "\'hh", the rest "\uN?";
// - "\~" is never written (a no-break space is "\'a0");
// - a paragraph's text is one line, and no control word falls inside a "$...$" placeholder.
// - table cells keep their borders and background ("\clcbpat").
class RtfWriter {
public:
    static QByteArray write(const QTextDocument &document);
    // A word processor's file: the page ("\paperw" ...) and a header and a footer ("{\header ...}",
    // "{\footer ...}") before the text; page number fields there become "PAGE" fields.
    static QByteArray write(const QTextDocument &document, const RtfPageSetup &page, const QTextDocument *header,
        const QTextDocument *footer);
};
