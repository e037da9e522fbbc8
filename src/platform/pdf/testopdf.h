#pragma once

#include <QString>
#include <QStringList>

// The text of a PDF file as pieces with their positions, page after page: one line per run of words that
// stand together on a text line, read left to right and top to bottom:
//   x,y,#000000,size,"","text"
// x is the left edge of the piece and y its bottom edge, in points from the page's left and top edges; size is the
// height of the text in points; a double quote in the text is written \". A file that cannot be opened
// (missing, damaged, protected by a password) raises PdfError.
// A file larger than maxBytes or with more than maxPages pages raises PdfError before its text is read
// (0: no limit).
struct PdfTextLimits {
    qint64 maxBytes = 0;
    int maxPages = 0;
};
QStringList pdfTextPieces(const QString &path, const PdfTextLimits &limits = {});

// The plain text of each page of a PDF file, in page order; raises PdfError as pdfTextPieces does.
QStringList pdfPageTexts(const QString &path);
