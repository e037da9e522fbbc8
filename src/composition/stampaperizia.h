#pragma once

#include "corporelazione.h"

#include <QString>
#include <QStringList>

class DocumentoPratica;
struct Configurazione;

// The appraisal report composed as PDF: front page, summary and index, then the body, written into the
// working folder as "yyyy.mm.dd.RELAZIONE.PDF" (a file of that name held open elsewhere gives the next free
// name) and opened. The parts are written in a folder of this run under the temporary folder, removed on every
// exit; a failure leaves no output and reaches the caller with its reason.
class TStampaPeriziaForm {
public:
    TStampaPeriziaForm(DocumentoPratica &documento, const Configurazione &configurazione,
        QStringList aImmobiliOrdinati = {}, ServiziCorpo servizi = {});
    // The attachments volume to append after the body, and its chapter titles separated by ";".
    QString cNomeFileAllegati;
    QString cCapitoliOutlineAllegati;
    // The file written.
    QString GeneraRelazione();
    // The report as a word-processor document, saved as ".qel", DOC or RTF by the system option TIPOWP and
    // opened: the file written, empty when nothing was saved.
    QString ComponiRelazioneWP();

    std::vector<ItemIndice> aIndice;
    QString cCapitoliOutline;
    std::vector<double> aCapitoliOutlinePos;
    QString cTitoloCapitoloAllegati;

private:
    DocumentoPratica &m_documento;
    const Configurazione &m_configurazione;
    QStringList m_aImmobiliOrdinati;
    ServiziCorpo m_servizi;
};

// The document window's command: format 1 is the PDF report, 2 the word-processor document; the file written.
QString EseguiStampaPerizia(DocumentoPratica &documento, const Configurazione &configurazione, int nFormatoStampa,
    const QStringList &aImmobiliOrdinati = {}, ServiziCorpo servizi = {}, const QString &cNomeFileAllegati = {},
    const QString &cCapitoliOutlineAllegati = {});
