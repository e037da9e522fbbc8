#pragma once

#include <QList>
#include <QString>

class ClientDataSet;
class DocumentoPratica;

// The attachments index ALLEGATI of the working folder, rebuilt before every print that lists or binds
// attachments.

// One section of the index, in the order of the document's layout.
struct SezioneIndiceAllegati {
    const char *cTabella;
    const char *cCodice;
    const char *cTitolo; // TIPODESCRIZIONE
};
// The sections the index walks: eleven for a court execution, seven otherwise.
QList<SezioneIndiceAllegati> SezioniIndiceAllegati(bool lEsecuzioneImmobiliare);

// The descriptive line of the current row of a section (code "$ATT$" ...), its masked parts passed through the
// privacy masking of printed values.
QString DescrizioneAllegato(const ClientDataSet &riga, const QString &cCodice);

// Numbers the rows whose attachments are printed (STAMPAALLEGATI): CODICEALLEGATO becomes chapter letter +
// "." + paragraph ("B.3"), a letter per section with at least one such row, paragraphs running on across the
// properties in the order given; a row not printed loses its code; mirror rows are left as they are. Writes
// "ALLEGATI.XML" of the working folder (one row per numbered row) and reloads ClientDataSetALLEGATI when open.
// The window's ranges and filters stay as they are.
void CreaIndiceAllegati(DocumentoPratica &documento, const QList<int> &aIdImmobili);
