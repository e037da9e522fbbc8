#pragma once

#include <QString>

struct AmbientePratica;
class ClientDataSet;
class Field;
class FinestraDocumento;

// The entry routines of the imports that the document and main windows call. The program's own
// implementation is current unless a test installs another one (ScopedImportazioni).
class ServiziImportazione {
public:
    virtual ~ServiziImportazione();

    // A cadastral survey: ".XML" as the per-subject XML survey, any other extension as a PDF survey. True when
    // rows were read and, for a new document, the import dialog was confirmed.
    virtual bool EseguiImportazioneVisura(const QString &cFileVisura, FinestraDocumento *finestra,
        bool lConversioneFoglio, int nIdImmobile, bool lDaAlbero, bool lNuovaPratica)
        = 0;
    // A survey PDF converted into a workbook of its buildings and land, opened, without a document; false when
    // the survey gave no rows.
    virtual bool ConvertiVisuraInFoglio(const QString &cFileVisura, const AmbientePratica &ambiente) = 0;
    // A ".RUNO" or ".RUNOX" file; nTipo 1 subjects, 2 parcels of nIdImmobile, 3 wizard, 4 wizard from the lot.
    virtual bool EseguiImportazioneRuno(FinestraDocumento *finestra, const QString &cFile, int nTipo, int nIdImmobile)
        = 0;
    virtual void ImportaDocumentoQV1(FinestraDocumento &finestra, const QString &cFile) = 0;
    virtual void ImportaDocumentoQV6(FinestraDocumento &finestra, const QString &cFile) = 0;
    // The studio companion's exchange file of cTempPath copied into the subjects (lAppend) or the appraiser.
    virtual void ImportaDatiDaZavoVerediTecnico(ClientDataSet &destinazione, bool lAppend, const QString &cTempPath)
        = 0;
    // A picture taken from a PDF file or a drawing, stored in the field (or next to the file when none).
    virtual bool EstraiImmaginiDaPDF(Field *campoImmagine, const QString &cFilePdf) = 0;
    virtual bool ImportaDisegnoCAD(Field *campoImmagine, const QString &cFileDisegno) = 0;
};

// The implementation in force.
ServiziImportazione &Importazioni();

// Replaces the implementation for its lifetime (tests).
class ScopedImportazioni {
public:
    explicit ScopedImportazioni(ServiziImportazione &servizi);
    ~ScopedImportazioni();
    ScopedImportazioni(const ScopedImportazioni &) = delete;
    ScopedImportazioni &operator=(const ScopedImportazioni &) = delete;

private:
    ServiziImportazione *m_previous;
};
