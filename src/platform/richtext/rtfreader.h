#pragma once

#include "rtfpage.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

class QTextCursor;
class QTextDocument;

// Reads RTF into a QTextDocument: what this program writes, what Word, LibreOffice and the rich-edit
// controls write. Damaged text (unbalanced braces, a truncated file, huge numbers) gives what could be read.
class RtfReader {
public:
    // True when the text begins with "{\rtf" (after blanks).
    static bool isRtf(QStringView text);
    static bool isRtf(const QByteArray &data);

    // Replaces the document's content; with page, the page the text gives. Raises RtfError when the text is
    // not RTF.
    static void read(const QString &rtf, QTextDocument &document, RtfPageSetup *page = nullptr);
    // Bytes are UTF-8 when they form valid UTF-8, otherwise single bytes of the text's code page.
    static void read(const QByteArray &rtf, QTextDocument &document, RtfPageSetup *page = nullptr);

    // Inserts the text at the cursor, replacing its selection. A final "\par" ends a paragraph there; a
    // text without one joins the cursor's paragraph. Raises RtfError when the text is not RTF.
    static void insert(const QString &rtf, QTextCursor &cursor, RtfPageSetup *page = nullptr);
    static void insert(const QByteArray &rtf, QTextCursor &cursor, RtfPageSetup *page = nullptr);
};
