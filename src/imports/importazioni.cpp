/*
 * Keeps a pointer to the import services in force and a default object that passes its calls on to
 * the free functions of the same names. Callers go through Importazioni(), which follows the
 * pointer as it stands at that moment. ScopedImportazioni swaps the pointer and puts the earlier
 * one back, and the whole program shares it.
 */
#include "imports/importazioni.h"

#include "common/messaggi.h"
#include "imports/compagnostudio.h"
#include "imports/importaqv.h"
#include "imports/textractimagesfrompdfform.h"
#include "imports/timportarunoform.h"
#include "imports/timportavisureform.h"
#include "imports/timportcadform.h"

namespace {

// The program's imports.
class ImportazioniProgramma final : public ServiziImportazione {
public:
    bool EseguiImportazioneVisura(const QString &cFileVisura, FinestraDocumento *finestra, bool lConversioneFoglio,
        int nIdImmobile, bool lDaAlbero, bool lNuovaPratica) override
    {
        // The leading :: picks the free function; without it the name would find this member,
        // which would call itself without end.
        return ::EseguiImportazioneVisura(
            cFileVisura, finestra, lConversioneFoglio, nIdImmobile, lDaAlbero, lNuovaPratica);
    }
    bool ConvertiVisuraInFoglio(const QString &cFileVisura, const AmbientePratica &ambiente) override
    {
        return ::ConvertiVisuraInFoglio(cFileVisura, ambiente);
    }
    bool EseguiImportazioneRuno(FinestraDocumento *finestra, const QString &cFile, int nTipo, int nIdImmobile) override
    {
        // The free function takes a reference, so a null window gives false here, before it is
        // dereferenced.
        return finestra && ::EseguiImportazioneRuno(*finestra, cFile, nTipo, nIdImmobile);
    }
    void ImportaDocumentoQV1(FinestraDocumento &finestra, const QString &cFile) override
    {
        ::ImportaDocumentoQV1(finestra, cFile);
    }
    void ImportaDocumentoQV6(FinestraDocumento &finestra, const QString &cFile) override
    {
        ::ImportaDocumentoQV6(finestra, cFile);
    }
    void ImportaDatiDaZavoVerediTecnico(ClientDataSet &destinazione, bool lAppend, const QString &cTempPath) override
    {
        ::ImportaDatiDaZavoVerediTecnico(destinazione, lAppend, cTempPath);
    }
    bool EstraiImmaginiDaPDF(Field *campo, const QString &cFile) override
    {
        return ::EstraiImmaginiDaPDF(campo, cFile);
    }
    bool ImportaDisegnoCAD(Field *campo, const QString &cFile) override { return ::ImportaDisegnoCAD(campo, cFile); }
};

ServiziImportazione *&attuali()
{
    static ImportazioniProgramma predefinite;
    static ServiziImportazione *servizi = &predefinite;
    return servizi;
}

} // namespace

ServiziImportazione::~ServiziImportazione() = default;

ServiziImportazione &Importazioni()
{
    return *attuali();
}

// The earlier pointer is saved before the body replaces it, so nested scopes must end in reverse
// order. The installed object is not owned and must outlive the scope.
ScopedImportazioni::ScopedImportazioni(ServiziImportazione &servizi)
    : m_previous(attuali())
{
    attuali() = &servizi;
}

ScopedImportazioni::~ScopedImportazioni()
{
    attuali() = m_previous;
}
