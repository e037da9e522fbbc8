/*
 * Gives the RTF tests short ways to read a document and look into it: readRtf() makes one that the
 * caller owns, and the other helpers find a text or a table in it. A failed text search records a
 * test failure and gives a default format, so the test goes on.
 */
#pragma once

#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>
#include <memory>

// A document read from RTF text.
inline std::unique_ptr<QTextDocument> readRtf(const QString &rtf)
{
    auto document = std::make_unique<QTextDocument>();
    RtfReader::read(rtf, *document);
    return document;
}

// Takes raw bytes, zero bytes included. A bare string literal would fit both overloads, so callers
// wrap it in QByteArray.
inline std::unique_ptr<QTextDocument> readRtf(const QByteArray &rtf)
{
    auto document = std::make_unique<QTextDocument>();
    RtfReader::read(rtf, *document);
    return document;
}

// The format of the first character of the first occurrence of a text.
inline QTextCharFormat formatOf(const QTextDocument &document, const QString &text)
{
    const QTextCursor found = document.find(text);
    EXPECT_FALSE(found.isNull()) << "not found: " << text.toStdString();
    if (found.isNull())
        return QTextCharFormat();
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    // charFormat() describes the character before the cursor, hence one past the start.
    cursor.setPosition(found.selectionStart() + 1);
    return cursor.charFormat();
}

inline QTextBlockFormat blockFormatOf(const QTextDocument &document, const QString &text)
{
    const QTextCursor found = document.find(text);
    EXPECT_FALSE(found.isNull()) << "not found: " << text.toStdString();
    return found.isNull() ? QTextBlockFormat() : found.block().blockFormat();
}

inline QTextTable *firstTable(const QTextDocument &document)
{
    // Looks only at frames directly under the root; a table nested in another isn't found.
    for (QTextFrame *frame : document.rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame))
            return table;
    }
    return nullptr;
}
