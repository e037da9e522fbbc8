#pragma once

#include "pdferror.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class QPDF;

// A PDF document held in memory: loaded from a file or new and empty, changed, then saved.
class PdfDocument {
public:
    // A new document without pages.
    PdfDocument();
    ~PdfDocument();
    PdfDocument(PdfDocument &&) noexcept;
    PdfDocument &operator=(PdfDocument &&) noexcept;

    // Reads a file (no password). A missing, damaged or encrypted file throws PdfError.
    static PdfDocument load(const QString &path);

    int pageCount() const;
    // Media box sizes in points, in page order.
    QList<QSizeF> pageSizes() const;

    // Appends every page of other after the last page; other may be dropped afterwards.
    void append(const PdfDocument &other);
    // Inserts every page of other before the page at index (0 the first); an index past the last page appends.
    void insert(int index, const PdfDocument &other);
    // Draws page i of stamp over page i of this document, for the pages both have, stretched to the page.
    void overlay(const PdfDocument &stamp);
    // Viewers open the document with the bookmarks panel.
    void setOpenWithOutlines();
    // One bookmark: a title, the page it opens (0 the first) at a height in points from the page's top, and
    // the bookmarks nested under it.
    struct Outline {
        QString title;
        int page = 0;
        double top = 0;
        QList<Outline> children;
    };
    // Replaces the document's bookmarks; entries whose page does not exist are left out.
    void setOutlines(const QList<Outline> &outlines);
    // An entry of the document information ("Author", "Producer" ...), as a text.
    void setInformation(const QString &key, const QString &value);
    // Appends a page showing the picture at its pixel size taken as points, from the top left corner. JPEG data
    // is kept as it is; other pictures are stored losslessly. A file that is no picture throws PdfError.
    void addImagePage(const QString &picturePath);
    // Appends a page of the size given (points) showing the picture stretched into the box (points from the
    // page's top-left corner), its data kept as addImagePage keeps it.
    void addImagePage(const QString &picturePath, const QSizeF &pageSize, const QRectF &box);
    // Appends an empty page of the size given (points).
    void addBlankPage(const QSizeF &pageSize);

    // A text form field on page (0 the first) that the user can still change in a viewer: its name, its box in
    // millimetres from the page's top-left corner, its value, its text size in points (Courier Bold) and its
    // alignment (0 left, 1 centre, 2 right; -1 the viewer's default).
    void addTextField(
        int page, const QString &name, const QRectF &boxMm, const QString &value, double fontSize, int alignment);
    // Draws the fields' values into their appearance streams, so that every viewer shows them.
    void generateFieldAppearances();

    // Writes the document under a temporary name beside path, reads it back to check it, then moves it into
    // place. On failure path is left as it was and PdfError is thrown.
    void save(const QString &path) const;

private:
    std::shared_ptr<QPDF> m_pdf;
    // Documents whose pages were appended: their data is read when this one is written.
    std::vector<std::shared_ptr<QPDF>> m_sources;
    QString m_name;
};

// Pages of a PDF file; throws PdfError.
int pdfPageCount(const QString &path);
