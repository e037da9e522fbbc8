#pragma once
// TEMPORARY STUB until the document object lands.
#include "platform/dataset/clientdataset.h"
#include <QString>
class DocumentoPratica {
public:
    QString cArchivioPath;
    QString cNomeFilePraticaQV;
    bool lPraticaModificata = false;
    bool lPraticaEsecuzioneImmobiliare = false;
    void ApriTutto() {}
    void SalvaTutto() {}
    void PostaTutto() {}
    void CongelaTutto(bool) {}
    void ScongelaTutto(bool) {}
    ClientDataSet *tabella(const QString &) { return nullptr; }
};
