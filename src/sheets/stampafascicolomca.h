#pragma once

#include "platform/dataset/clientdataset.h"

#include <QStringList>
#include <vector>

class DocumentoPratica;
class Report;
struct Configurazione;
struct RigaGrigliaMCA;

// The comparables dossier: one card per included comparable of each property with its data as the comparables
// grid shows them, its surface calculation and its attachments list, followed by its attached PDF files,
// stamped when the print settings say so; all the cards joined into one PDF that is opened.
class TStampaFascicoloComparabiliMCAForm {
public:
    TStampaFascicoloComparabiliMCAForm(DocumentoPratica &praticaForm, const Configurazione &configurazione);

    // The run; the file opened, empty when no card was made.
    QString CreaFascicolo();
    bool ApriTabelle();
    // The card rows of the current property; the number of included comparables.
    int CreaTabellaStampaMCA();

    // One row of a card.
    struct RigaScheda {
        bool lCategoria = false;
        QString cDescrizione;
        QStringList valori; // one per included comparable
        QChar cAllineamento = u'L';
        bool lMemo = false;
        bool lAllegati = false;
        bool lBold = false;
        bool lFormulaSuperficie = false;
    };
    std::vector<RigaScheda> STAMPAMCA;

    DocumentoPratica &fPraticaForm;
    int nIDImmobile = 0;
    int nIDLotto = 0;
    QStringList slIDAllegati;

private:
    void StampaScheda(Report &report, int k);
    const Configurazione &m_configurazione;
    QString cArchivioPath;
    QString cFontName;
    QString cRagioneSociale;
    bool lStampaTutto = false;
    int nProgressivoImmobile = 0;
    qint64 nIDLottoAttuale = 0;
    ClientDataSet ClientDataSetIMMOBILI, ClientDataSetMCA, ClientDataSetLIVELLI, ClientDataSetDATI,
        ClientDataSetPROFESSIONISTA, ClientDataSetIMPOSTAZIONISTAMPA;
};

// The text of one grid value of the current comparable on a card ("€ " before amounts, "%" after percentages).
QString TestoValoreComparabile(const RigaGrigliaMCA &riga, const ClientDataSet &MCA);

// The document window's entry.
QString EseguiStampaFascicoloComparabiliMCA(
    DocumentoPratica &praticaForm, const Configurazione &configurazione, int nIDImmobile, int nIDLotto);
