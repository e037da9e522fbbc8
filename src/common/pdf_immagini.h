#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class Field;
class PdfDocument;
class Report;

// PDF files and pictures: merging, pictures as one-page PDFs, sizes and resolutions, picture fields, capture
// dates of photographs.

// Appends the pages of cPDF2 to those of cPDF1 and saves the result as cUscita, or over cPDF1 when cUscita is
// empty; the document opens with its bookmarks panel. With lElimina the sources go, but only once the merged
// file is saved and read back (a source that is the output stays). Failures throw PdfError and leave every
// file as it was.
void UnisciPDF(const QString &cPDF1, const QString &cPDF2, bool lElimina, const QString &cUscita);

// Pages put into a document before its page nPagina, counted as it was printed.
struct PagineInserite {
    int nPagina = 0;
    int nPagine = 0;
};
// Puts the page files "n.PDF" of the folder into the document, in ascending order of n, each so that it begins at
// page n of the document as it was printed (the pages put in before it move it on); a file whose page is past
// the last one is appended. A damaged file throws PdfError.
std::vector<PagineInserite> InserisciPagineNumerate(PdfDocument &documento, const QString &cCartella);
// Where page nPagina of the document as printed is once the pages are put in.
int PaginaDopoInserimenti(int nPagina, const std::vector<PagineInserite> &inserite);

// Stamps a footer on every page, in the font at 9 points, embedded: a rule 19 mm above the bottom from margin
// to margin (15 mm), above the studio's name on the left and, with lNumPag, "Pagina i di N" on the right.
void TimbraPiePagina(PdfDocument &documento, const QString &cFontName, const QString &cRagioneSociale, bool lNumPag);

// Turns a JPG, JPEG, BMP or PNG picture, or a DXF drawing, into a one-page PDF of the same path with the
// extension ".PDF", the page as large in points as the picture in pixels, and deletes the picture. A drawing
// first becomes a ".JPG" picture (CaricaImmagineInCampo); when that is refused nothing happens.
void ImmagineInPDF(const QString &cFile);

// Scales a size down into the box, keeping its proportions; a maximum of 0 leaves that side free.
void AdattaDimensioni(double &nLarghezza, double &nAltezza, double nMaxLarghezza, double nMaxAltezza);

// Horizontal resolution of BMP data from its header (pixels per metre at offset 38); 96 when it is 0 or
// cannot be read.
int DpiIntestazioneBmp(const QByteArray &bmp);
// The same for a bitmap: the resolution its BMP header carries.
int DpiBitmap(const QImage &bitmap);
// Size in millimetres from the resolution; 0 when the resolution is below 1.
double LarghezzaBitmapMm(const QImage &bitmap);
// The size of a picture file, in pixels and printed in mm, as its decoded picture turned by its EXIF orientation
// would have it, read without decoding the picture at full size.
struct MisuraImmagine {
    QSize pixel;
    QSizeF mm;
};
// Nothing for a file that is not a readable picture.
std::optional<MisuraImmagine> MisuraFileImmagine(const QString &cFile);
double AltezzaBitmapMm(const QImage &bitmap);

// True when the picture field holds a bitmap (older contents) rather than a JPEG picture.
bool CampoContieneBitmap(const Field &campo);
// The field's picture: the bitmap itself, or the JPEG picture drawn over a bitmap of its size. A null bitmap
// when the field holds no readable picture.
void CampoImmagineInBitmap(const Field &campo, QImage &bitmap);

// Loads a picture into the field as JPEG (dataset in edit, value, post), or without a field leaves a JPEG file
// of the same path with the extension ".JPG" (BMP and PNG converted, ".JPEG" renamed, ".JPG" untouched).
// Without a file the picture-open dialog asks for one. PDF files and DXF drawings go to their import dialogs.
// False for a cancelled dialog, a missing file or an extension not handled; a file that is not the picture its
// extension says throws ValtorError and changes nothing.
bool CaricaImmagineInCampo(const QString &cFile, Field *campo);
// A JPEG, PNG or BMP file that is not a readable picture of its kind throws ValtorError "Il file "…" non è
// un'immagine valida."; PDF documents and DXF drawings are checked by their conversion.
void VerificaImmagine(const QString &cFile);

// The import dialogs that take a picture out of a PDF file or a DXF drawing, installed by the program. Without
// a field they leave a ".JPG" picture beside the file. The result is true when a picture was stored.
// A picture encoded as JPEG at the program's quality; throws ValtorError.
QByteArray ImmagineInJpeg(const QImage &immagine);

// A picture taken from another file stored: into the field (posted) or, without one, beside that file under its
// name with ".JPG"; throws ValtorError.
void SalvaJpegImportato(const QByteArray &jpeg, Field *campo, const QString &cFileOrigine);

struct ImportatoriImmagine {
    std::function<bool(Field *campo, const QString &cFile)> EstraiImmaginiDaPDF;
    std::function<bool(Field *campo, const QString &cFile)> ImportaDisegnoCAD;

    static ImportatoriImmagine &current();
};

// When the photograph was taken, from its EXIF data (the capture date, else the date of the picture, only
// when one of them is after 1 January 2000); today at midnight when the file is missing or has neither.
QDateTime DataScattoFoto(const QString &cFile);

// Prints a text with its baseline at y between two limits (mm): alignment 1 left, 2 centre, 3 right. With
// lRiduci the font size goes down until the text fits; else with lTaglia a text too wide is cut and ends in
// " ...". Nothing is printed when the limits leave no width.
void StampaTestoAllineato(Report &report, const QString &cTesto, int nAllineamento, double nSinistra, double nDestra,
    double nY, bool lRiduci, bool lTaglia);
