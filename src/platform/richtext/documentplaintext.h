#pragma once

#include <QString>

class QTextDocument;

// The text a user sees in the document: paragraphs and line breaks as CR LF, table cells separated by TAB
// and rows by CR LF, pictures left out, without trailing CR LF pairs.
QString documentPlainText(const QTextDocument &document);
