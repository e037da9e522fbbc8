/*
 * Pins down the command table of the document window and the bracket that surrounds print
 * commands. The first part compares each action with a fixed contract, then sends numbers through
 * Trafficator, which stores the file name, property and lot on the action before its handler runs.
 * The second part replaces the window with a recorder and checks the order in which
 * ParentesiStampa saves, freezes, sets privacy and undoes these steps, also when the work inside
 * it throws.
 */
#include "document/azionipratica.h"
#include "document/parentesistampa.h"
#include "document/tpraticaform.h"
#include "finestraprincipalefinta.h"
#include "testsupport.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// One expected command: its number, object name, caption, shortcut in Qt's portable notation
// (empty for none) and the name of its handler. Several commands may name the same handler, as 8
// and 9 do.
struct RigaContratto {
    int n;
    const char *nome;
    const char *caption;
    const char *tasto;
    const char *gestore;
};

// The contract as the main window and the pages rely on it.
const RigaContratto contratto[] = {
    {1, "ActionTaglia", "Taglia", "", "ActionAppuntiExecute"},
    {2, "ActionCopia", "Copia", "Ctrl+C", "ActionAppuntiExecute"},
    {3, "ActionIncolla", "Incolla", "Ctrl+V", "ActionAppuntiExecute"},
    {4, "ActionDuplica", "Duplica", "F7", "ActionDuplicaExecute"},
    {5, "ActionAppendi", "Appendi", "Ctrl+Ins", "ActionAppendiExecute"},
    {6, "ActionInserisci", "Inserisci", "Shift+Ins", "ActionInserisciExecute"},
    {7, "ActionElimina", "Elimina", "Ctrl+Del", "ActionEliminaExecute"},
    {8, "ActionSpostaSu", "Sposta in Alto", "", "ActionSpostaExecute"},
    {9, "ActionSpostaGiu", "Sposta in Basso", "", "ActionSpostaExecute"},
    {10, "ActionStampaAllegati", "Stampa allegati", "", "ActionStampaAllegatiExecute"},
    {11, "ActionStampaBrogliaccioImmobili", "Stampa brogliaccio immobili", "",
        "ActionStampaBrogliaccioImmobiliExecute"},
    {12, "ActionStampaSchedaValutazione", "Stampa scheda di valutazione", "", "ActionStampaSchedaValutazioneExecute"},
    {13, "ActionImportaVisuraPDF", "Importa da visura catastale (PDF) ...", "", "ActionImportaVisuraPDFExecute"},
    {14, "ActionStampaSchedaImmobili", "Stampa scheda immobili", "", "ActionStampaSchedaImmobiliExecute"},
    {15, "ActionImportaSoggettiLUMA", "Importa da LUMA Studio Tecnico ...", "", "ActionImportaSoggettiLUMAExecute"},
    {16, "ActionImportaRUNO", "Importa da RU.N.O. ...", "", "ActionImportaRUNOExecute"},
    {17, "ActionCambiaModelloPerizia", "Carica un diverso modello di relazione ...", "",
        "ActionCambiaModelloPeriziaExecute"},
    {18, "ActionStampaDocumentoPDF", "ActionStampaDocumentoPDF", "", "ActionStampaDocumentoPDFExecute"},
    {19, "ActionEsportaSchedeValutazione", "Esporta schede di valutazione", "",
        "ActionEsportaSchedeValutazioneExecute"},
    {20, "ActionImportaConsulenteLUMA", "Importa da LUMA Studio Tecnico ...", "", "ActionImportaConsulenteLUMAExecute"},
    {21, "ActionStampaSchedaSopralluogo", "Check list documentazione", "", "ActionStampaSchedaSopralluogoExecute"},
    {22, "ActionRinomina", "Rinomina ...", "F2", "ActionRinominaExecute"},
    {23, "ActionInserisciInArchivio", "Inserisci in archivio", "", "ActionInserisciInArchivioExecute"},
    {24, "ActionStampaDocumentazioneOccorrente", "Check list documentazione", "",
        "ActionStampaDocumentazioneOccorrenteExecute"},
    {25, "ActionComponiSchedaImmobili", "Componi scheda immobile", "", "ActionComponiSchedaImmobiliExecute"},
    {26, "ActionComponiSchedaValutazione", "Componi Scheda Valutazione", "", "ActionComponiSchedaValutazioneExecute"},
    {27, "ActionComposizioneTestiBase", "ActionComposizioneTestiBase", "", "ActionComposizioneTestiBaseExecute"},
    {28, "ActionComponiPerizia", "ActionComponiPerizia", "", "ActionComponiPeriziaExecute"},
    {29, "ActionStampaRelazioneAllegati", "ActionStampaRelazioneAllegati", "", "ActionStampaRelazioneAllegatiExecute"},
    {30, "ActionEsportaXLS", "Esporta in XLS ...", "", "ActionEsportaXLSExecute"},
    {31, "ActionStampaSchedaValutazioneRiepilogo", "Stampa scheda di valutazione con riepilogo totali", "",
        "ActionStampaSchedaValutazioneExecute"},
    {32, "ActionImportazioneDaAltraPraticaRI3", "ActionImportazioneDaAltraPraticaRI3", "",
        "ActionImportazioneDaAltraPraticaRI3Execute"},
    {33, "ActionEsportaSchedeValutazioneRiepilogo", "Esporta schede di valutazione con riepilogo totali", "",
        "ActionEsportaSchedeValutazioneExecute"},
    {34, "ActionComponiSchedaValutazioneRiepilogo", "Componi Scheda Valutazione con riepilogo totali", "",
        "ActionComponiSchedaValutazioneExecute"},
    {35, "ActionExportBrogliaccioImmobili", "Export brogliaccio immobili", "",
        "ActionExportBrogliaccioImmobiliExecute"},
    {36, "ActionAppendiArchivio", "Appendi da archivio ...", "", "ActionAppendiArchivioExecute"},
    {37, "ActionAppendiDaSchema", "Appendi da schema ...", "", "ActionAppendiDaSchemaExecute"},
    {38, "ActionImportaVisuraXML", "Importa da visura catastale (XML) ...", "", "ActionImportaVisuraXMLExecute"},
    {39, "ActionStampaCalcoloMCA", "ActionStampaCalcoloMCA", "", "ActionStampaCalcoloMCAExecute"},
    {40, "ActionImportazioneComparabiliDaAltraPraticaRI3", "ActionImportazioneComparabiliDaAltraPraticaRI3", "",
        "ActionImportazioneComparabiliDaAltraPraticaRI3Execute"},
    {41, "ActionModificaDatiMultiselezione", "Modifica dati in multiselezione", "",
        "ActionModificaDatiMultiselezioneExecute"},
    {42, "ActionASSOCIA", "Associa", "", "ActionASSOCIAExecute"},
    {43, "ActionStampaFascicoloComparabiliMCA", "ActionStampaFascicoloComparabiliMCA", "",
        "ActionStampaFascicoloComparabiliMCAExecute"},
    {44, "ActionSPOSTAMAPPALI", "Sposta mappali in altro immobile", "", "ActionSPOSTAMAPPALIExecute"},
    {45, "ActionSPOSTAMAPPALINUOVO", "Sposta mappali in nuovo immobile", "", "ActionSPOSTAMAPPALIExecute"},
    {46, "ActionEDITING", "Modalità editing", "", "ActionEDITINGExecute"},
    {47, "ActionRIORDINAMAPPALI", "Riordina mappali", "", "ActionRIORDINAMAPPALIExecute"},
    {48, "ActionCOEFFCOSTOCOSTRUZIONE",
        "Applica coefficiente solo su costo di costruzione unitario (Stima per valore di costruzione)", "",
        "ActionCOEFFCOSTOCOSTRUZIONEExecute"},
    {49, "ActionAPPENDIDAALTRO", "Appendi da altro immobile ...", "", "ActionAPPENDIDAALTROExecute"},
    {50, "ActionAGGIORNAVEDIVOCE", "Aggiorna collegamenti ad altro immobile", "", "ActionAGGIORNAVEDIVOCEExecute"},
    {51, "ActionImportaQV1", "Importa da Valtor Trasferimenti nell'immobile selezionato ...", "",
        "ActionImportaQV1Execute"},
    {52, "ActionImportaQV6", "Importa da Valtor Due Diligence nell'immobile selezionato ...", "",
        "ActionImportaQV6Execute"},
    {53, "ActionCambiaModelloStima", "Carica un diverso modello di stima libera ...", "",
        "ActionCambiaModelloStimaExecute"},
    {54, "ActionImpostaStimaLibera", "Impostazioni foglio e cella valore stimato ...", "",
        "ActionImpostaStimaLiberaExecute"},
};

// The main window is declared first because the document window is built on it and must be
// destroyed before it.
class ContrattoAzioni : public ::testing::Test {
protected:
    FinestraPrincipaleFinta principale;
    TPraticaForm finestra {principale};
};

TEST_F(ContrattoAzioni, EveryCommandHasItsNumberNameCaptionShortcutAndHandlerGroup)
{
    // Both sizes are checked before the loop, since it indexes the list by command number and
    // would otherwise read past its end or leave commands untested.
    ASSERT_EQ(finestra.ActionList1().size(), 54);
    ASSERT_EQ(std::size(contratto), 54u);
    for (const RigaContratto &riga : contratto) {
        SCOPED_TRACE(riga.nome);
        // The list counts from 0 and the commands from 1, so command 12 is at index 11. Callers
        // rely on this fixed position, and inserting an action in the middle would shift those
        // after it.
        AzionePratica *a = finestra.ActionList1().at(riga.n - 1);
        EXPECT_EQ(a->numero(), riga.n);
        EXPECT_EQ(a->objectName(), QString::fromLatin1(riga.nome));
        // Read as UTF-8 because a caption may hold an accented letter, as that of command 46 does.
        // The other strings are plain ASCII.
        EXPECT_EQ(a->text(), QString::fromUtf8(riga.caption));
        EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(riga.tasto));
        EXPECT_EQ(a->definizione().cGestore, QString::fromLatin1(riga.gestore));
        // Commands whose handlers are not there yet are in the list, disabled; 44 is defined hidden.
        const bool costruito = (riga.n >= 1 && riga.n <= 14) || riga.n == 17 || riga.n == 18 || riga.n == 25
            || riga.n == 29 || riga.n == 35 || riga.n == 39 || riga.n == 43 || riga.n == 19 || riga.n == 15
            || riga.n == 20 || riga.n == 26 || riga.n == 27 || riga.n == 33 || riga.n == 34 || riga.n == 21
            || riga.n == 28 || riga.n == 31 || riga.n == 36 || riga.n == 37 || riga.n == 38 || riga.n == 41
            || riga.n == 53 || riga.n == 54 || riga.n == 22 || riga.n == 23 || riga.n == 32 || riga.n == 42
            || riga.n == 40 || (riga.n >= 45 && riga.n <= 50) || riga.n == 16 || riga.n == 24 || riga.n == 30
            || riga.n == 51 || riga.n == 52;
        // The condition above covers each number from 1 to 54 except 44, so that is the one
        // command expected to be disabled.
        EXPECT_EQ(a->isEnabled(), costruito);
    }
}

// Checks the parameter fields of each action before any call has written to them.
TEST_F(ContrattoAzioni, InitialParametersAreThoseOfTheDefinitions)
{
    // One hint for each of commands 1 to 9, in order. They are not the captions: command 8 has the
    // hint "Sposta su" but the caption "Sposta in Alto".
    const QStringList suggerimenti {
        "Taglia", "Copia", "Incolla", "Duplica", "Appendi", "Inserisci", "Elimina", "Sposta su", "Sposta giu"};
    for (int n = 1; n <= 54; ++n) {
        SCOPED_TRACE(n);
        AzionePratica *a = finestra.azione(n);
        EXPECT_EQ(a->Hint, n <= 9 ? suggerimenti.at(n - 1) : QString());
        // These three share their handlers with 12, 19 and 26 in the contract table, so the
        // starting Tag of -1 is a value by which a handler can tell the variant with totals from
        // the plain one.
        EXPECT_EQ(a->Tag, (n == 31 || n == 33 || n == 34) ? -1 : 0);
        EXPECT_EQ(a->GroupIndex, 0);
        EXPECT_EQ(a->isVisible(), n != 44);
    }
}

// Sorts the definitions into three groups and compares the whole lists, so a command added to or
// missing from a group fails, and so does a change in the order of the definitions.
TEST_F(ContrattoAzioni, PrintCommandsPassTheirIdsAndReportCommandsFreezePartially)
{
    QList<int> passano, parziali, stampe;
    for (const DefinizioneAzione &d : DefinizioniAzioniPratica()) {
        if (AzionePassaIdentificativi(d.nNumero))
            passano.append(d.nNumero);
        if (AzioneCongelamentoParziale(d.nNumero))
            parziali.append(d.nNumero);
        if (d.lStampa)
            stampe.append(d.nNumero);
    }
    // Each number in this group and in the next also appears in the print group below; a new
    // command that passes ids or freezes partially would be the first to break that pattern if it
    // did not print.
    EXPECT_EQ(passano, (QList<int> {12, 14, 19, 25, 26, 31, 33, 34, 39, 43}));
    EXPECT_EQ(parziali, (QList<int> {18, 28, 29}));
    EXPECT_EQ(stampe, (QList<int> {10, 11, 12, 14, 18, 19, 25, 26, 28, 29, 31, 33, 34, 35, 39, 43}));
}

TEST_F(ContrattoAzioni, TrafficatorRunsAnEnabledCommandWithItsParameters)
{
    struct Chiamata {
        QString file;
        int immobile, lotto;
    };
    QList<Chiamata> chiamate;
    // Replaces the handler of command 12 with one that notes what it finds on the action: the file
    // name in Hint, the property in Tag and the lot in GroupIndex.
    finestra.ImpostaGestore(12, [&](AzionePratica &a) { chiamate.append({a.Hint, a.Tag, a.GroupIndex}); });

    EXPECT_TRUE(finestra.Trafficator(12, QString(), 5, 2)); // from a lot menu
    // The zeros have to overwrite the 5 and 2 of the previous call. If they were taken to mean "no
    // value", the toolbar would print the property last chosen from a menu.
    EXPECT_TRUE(finestra.Trafficator(12, QString(), 0, 0)); // then the toolbar
    ASSERT_EQ(chiamate.size(), 2);
    EXPECT_EQ(chiamate[0].immobile, 5);
    EXPECT_EQ(chiamate[0].lotto, 2);
    EXPECT_EQ(chiamate[1].immobile, 0);
    EXPECT_EQ(chiamate[1].lotto, 0);
}

// Parameters belong to the action and last until Trafficator is next called for that same number.
// A call for another command in between must not clear them.
TEST_F(ContrattoAzioni, TheBaseTextNameStaysOnItsCommandUntilTheNextCall)
{
    int eseguite = 0;
    finestra.ImpostaGestore(27, [&](AzionePratica &) { ++eseguite; });
    finestra.Trafficator(27, QStringLiteral("/testi/Lettera incarico.RTF"), 0, 0);
    finestra.Trafficator(30, QString(), 0, 0); // another command, disabled
    EXPECT_EQ(finestra.azione(27)->Hint, QStringLiteral("/testi/Lettera incarico.RTF"));
    // Triggering the action directly skips Trafficator, so nothing rewrites its parameters and the
    // handler finds the earlier file name.
    finestra.azione(27)->trigger(); // a menu of the window runs it again with what it last received
    // One run comes from Trafficator and one from the direct trigger.
    EXPECT_EQ(eseguite, 2);
    EXPECT_EQ(finestra.azione(27)->Hint, QStringLiteral("/testi/Lettera incarico.RTF"));
}

// Valid numbers run from 1 to 54, so 0 and 55 test both edges and -3 a negative value. The false
// result tells the caller that no command was run.
TEST_F(ContrattoAzioni, DisabledAndOutOfRangeCommandsDoNothing)
{
    // 44 is defined hidden, which disables it.
    EXPECT_FALSE(finestra.Trafficator(44, QString(), 0, 0));
    EXPECT_FALSE(finestra.Trafficator(0, QStringLiteral("x"), 1, 1));
    EXPECT_FALSE(finestra.Trafficator(55, QStringLiteral("x"), 1, 1));
    EXPECT_FALSE(finestra.Trafficator(-3, QStringLiteral("x"), 1, 1));
}

// Records the bracket's steps in order.
class FinestraRegistrata : public OperazioniParentesiStampa {
public:
    QStringList passi;
    bool lFallisciSalvataggio = false;
    void SalvaTutto() override
    {
        // Noted before the possible throw, so the list shows a save that was attempted even when
        // it failed.
        passi << "SalvaTutto";
        if (lFallisciSalvataggio)
            throw std::runtime_error("disco pieno");
    }
    // The flag goes into the recorded text, so a full freeze paired with a partial unfreeze would
    // show up in the comparison.
    void CongelaTutto(bool p) override { passi << (p ? "CongelaTutto parziale" : "CongelaTutto"); }
    void ScongelaTutto(bool p) override { passi << (p ? "ScongelaTutto parziale" : "ScongelaTutto"); }
    void RiattivaNodoFocalizzato() override { passi << "Nodo"; }
    void ImpostaPrivacyStampa(bool a) override { passi << (a ? "Privacy on" : "Privacy off"); }
    void AggiornaRegistroDocumenti() override { passi << "Registro"; }
};

// One run of the bracket: the command number, whether the work throws, and the complete list of
// steps expected in order.
struct CasoParentesi {
    const char *name;
    int azione;
    bool lancia;
    QStringList passi;
};
VALTOR_PRINT_CASE_NAME(CasoParentesi)

class ParentesiStampaTest : public ::testing::TestWithParam<CasoParentesi> { };

// Runs some work inside the bracket and compares all recorded steps. The steps after "Lavoro" come
// from Completa and from the destructor, which runs on a normal exit and while an exception
// unwinds.
TEST_P(ParentesiStampaTest, RestoresEveryStepOnEveryExit)
{
    const CasoParentesi &caso = GetParam();
    FinestraRegistrata finestra;
    // The lambda gives the bracket a scope of its own, so it is already destroyed, and its closing
    // steps recorded, when the list is compared.
    auto lavoro = [&] {
        ParentesiStampa parentesi(finestra, caso.azione);
        // Asked for in each case, but command 12 expects no "Privacy on" step: the bracket decides
        // by command number whether the request takes effect.
        parentesi.AttivaPrivacy(true);
        finestra.passi << "Lavoro";
        if (caso.lancia)
            throw std::runtime_error("errore di stampa");
        // Reached only when the work did not throw. That is why "Nodo" is missing from the failing
        // case, while the closing steps after it are still there.
        parentesi.Completa();
    };
    if (caso.lancia)
        EXPECT_THROW(lavoro(), std::runtime_error);
    else
        lavoro();
    EXPECT_EQ(finestra.passi, caso.passi);
}

// Commands 18 and 28 freeze partially and also refresh the register, just before unfreezing; 12
// and 14 do neither. "Privacy off" is expected in all four cases, even for 12, where privacy was
// not switched on.
INSTANTIATE_TEST_SUITE_P(Comandi, ParentesiStampaTest,
    ::testing::Values(CasoParentesi {"ValuationSheet", 12, false,
                          {"SalvaTutto", "CongelaTutto", "Lavoro", "Nodo", "Privacy off", "ScongelaTutto"}},
        CasoParentesi {"PropertySheetsSetPrivacy", 14, false,
            {"SalvaTutto", "CongelaTutto", "Privacy on", "Lavoro", "Nodo", "Privacy off", "ScongelaTutto"}},
        CasoParentesi {"ReportFreezesPartiallyAndRefreshesTheRegister", 18, false,
            {"SalvaTutto", "CongelaTutto parziale", "Privacy on", "Lavoro", "Nodo", "Privacy off", "Registro",
                "ScongelaTutto parziale"}},
        CasoParentesi {"FailingCommandStillUnfreezes", 28, true,
            {"SalvaTutto", "CongelaTutto parziale", "Privacy on", "Lavoro", "Privacy off", "Registro",
                "ScongelaTutto parziale"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Here the failure comes from the bracket's own constructor, not from the work inside it.
TEST(ParentesiStampaFinestra, AFailingHandlerLeavesTheWindowUnfrozen)
{
    FinestraRegistrata finestra;
    finestra.lFallisciSalvataggio = true;
    // When a constructor throws, C++ does not run that object's destructor, so no undo steps
    // follow. This holds up only because saving comes before freezing: a save that failed after
    // the freeze would leave the window frozen.
    EXPECT_THROW(ParentesiStampa(finestra, 12), std::runtime_error);
    EXPECT_EQ(finestra.passi, QStringList {"SalvaTutto"}); // nothing frozen, nothing to undo
}

} // namespace
