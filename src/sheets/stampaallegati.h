#pragma once

#include "platform/dataset/clientdataset.h"

#include <QStringList>

class DocumentoPratica;
class Report;
struct Configurazione;

// The attachments book: every file attached to the document's sections in the order of its attachments index,
// one chapter per section kind opened by a cover listing its attachments, then the photographs laid out on
// pages or the attached PDF files, stamped with their number when the print settings say so. Written into the
// working folder as "yyyy.mm.dd.ALLEGATI.PDF".
class TStampaAllegatiForm {
public:
    TStampaAllegatiForm(DocumentoPratica &praticaForm, const Configurazione &configurazione);

    // Builds the book; opened with lOpen, else its name in cResult. Nothing for an empty index.
    void CreaFascicoloAllegati();

    DocumentoPratica &fPraticaForm;
    bool lOpen = true;
    QString cResult;
    QString cCapitoliOutline; // the chapter titles joined by ";"

    // The current chapter.
    QStringList slCodAllegati, slIDAllegati, slDescFotografie, slPaginaIntera;
    QString cDescrizioneAllegati, cTitoloAllegati;

private:
    // The current chapter's cover and photographs rendered into the temporary folder; the files written.
    QString StampaFrontespizio();
    QString StampaDocumentazioneFotografica();
    void RvSystem1Print(Report &report);
    const Configurazione &m_configurazione;
    QString cArchivioPath;
    QString cFontName;
    bool lNumPag = false;
    QString cRagioneSociale;
    ClientDataSet ClientDataSetINTESTAZIONE;
};

// The document window's entry: the book's file name when not opened, followed by TAB and the chapter outline
// when there is one.
QString EseguiStampaAllegati(DocumentoPratica &praticaForm, const Configurazione &configurazione, bool lOpen);
