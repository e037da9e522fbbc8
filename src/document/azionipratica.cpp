/*
 * Supplies the fixed table of the document window's commands and turns a row of it into a Qt
 * action. The command number ties everything together: handlers are registered under it, and the
 * print, id-passing and partial-freeze rules are lists of numbers kept apart from the table. The
 * table is built at the first request and then shared by reference, while an action keeps its own
 * copy of its row. Changing a number therefore means changing these lists, the special cases in
 * the action's constructor and the registered handlers together.
 */
#include "document/azionipratica.h"

namespace {

// Completes a table row: the caller gives six values and the seventh, lStampa, is worked out from
// the number. Number 12 is in the list below and gets true, number 13 is not and gets false.
DefinizioneAzione riga(
    int n, const char *nome, const QString &caption, const QKeySequence &tasto, const char *gestore, InvioComando invio)
{
    // Static, so the list is built once and not again for each row. Membership goes by number and
    // not by name: 21 and 24 have "Stampa" in their names and still get false.
    static const QList<int> stampe {10, 11, 12, 14, 18, 19, 25, 26, 28, 29, 31, 33, 34, 35, 39, 43};
    // The action and handler names are plain ASCII, so a Latin-1 conversion keeps them intact. The
    // captions come in as ready QString values because one of them has an accented letter, which
    // this conversion could garble.
    return {n, QString::fromLatin1(nome), caption, tasto, QString::fromLatin1(gestore), invio, stampe.contains(n)};
}

// Several rows name the same handler: 1 to 3, 8 and 9, 12 and 31, 19 and 33, 26 and 34, 44 and 45.
// The handler name is thus no unique key; code that must tell such commands apart has to use the
// number.
QList<DefinizioneAzione> costruisci()
{
    using I = InvioComando;
    // An empty key sequence gives the action no shortcut when the constructor passes it to
    // setShortcut.
    const QKeySequence nessuno;
    // This name and the next are joined into the captions of rows 51 and 52, which is why those
    // two captions are put together at run time and are not single literals.
    const QString edizioneTrasferimenti = QStringLiteral("Valtor Trasferimenti");
    const QString edizioneDueDiligence = QStringLiteral("Valtor Due Diligence");
    // The rows stand in number order without gaps, so command n is at index n - 1; command 12, for
    // example, is at index 11. A new row belongs at the end with the next number, and
    // nNumeroAzioniPratica in the header, which repeats the count, has to grow with it.
    return {
        riga(1, "ActionTaglia", QStringLiteral("Taglia"), nessuno, "ActionAppuntiExecute", I::Pulsante),
        riga(2, "ActionCopia", QStringLiteral("Copia"), QKeySequence(Qt::CTRL | Qt::Key_C), "ActionAppuntiExecute",
            I::Pulsante),
        riga(3, "ActionIncolla", QStringLiteral("Incolla"), QKeySequence(Qt::CTRL | Qt::Key_V), "ActionAppuntiExecute",
            I::Pulsante),
        riga(4, "ActionDuplica", QStringLiteral("Duplica"), QKeySequence(Qt::Key_F7), "ActionDuplicaExecute",
            I::Pulsante),
        riga(5, "ActionAppendi", QStringLiteral("Appendi"), QKeySequence(Qt::CTRL | Qt::Key_Insert),
            "ActionAppendiExecute", I::Pulsante),
        riga(6, "ActionInserisci", QStringLiteral("Inserisci"), QKeySequence(Qt::SHIFT | Qt::Key_Insert),
            "ActionInserisciExecute", I::Pulsante),
        riga(7, "ActionElimina", QStringLiteral("Elimina"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
            "ActionEliminaExecute", I::Pulsante),
        riga(8, "ActionSpostaSu", QStringLiteral("Sposta in Alto"), nessuno, "ActionSpostaExecute", I::Pulsante),
        riga(9, "ActionSpostaGiu", QStringLiteral("Sposta in Basso"), nessuno, "ActionSpostaExecute", I::Pulsante),
        riga(10, "ActionStampaAllegati", QStringLiteral("Stampa allegati"), nessuno, "ActionStampaAllegatiExecute",
            I::Pulsante),
        riga(11, "ActionStampaBrogliaccioImmobili", QStringLiteral("Stampa brogliaccio immobili"), nessuno,
            "ActionStampaBrogliaccioImmobiliExecute", I::Pulsante),
        riga(12, "ActionStampaSchedaValutazione", QStringLiteral("Stampa scheda di valutazione"), nessuno,
            "ActionStampaSchedaValutazioneExecute", I::PulsanteEMenuLotto),
        riga(13, "ActionImportaVisuraPDF", QStringLiteral("Importa da visura catastale (PDF) ..."), nessuno,
            "ActionImportaVisuraPDFExecute", I::Pulsante),
        riga(14, "ActionStampaSchedaImmobili", QStringLiteral("Stampa scheda immobili"), nessuno,
            "ActionStampaSchedaImmobiliExecute", I::PulsanteEMenuLotto),
        riga(15, "ActionImportaSoggettiLUMA", QStringLiteral("Importa da LUMA Studio Tecnico ..."), nessuno,
            "ActionImportaSoggettiLUMAExecute", I::Pulsante),
        riga(16, "ActionImportaRUNO", QStringLiteral("Importa da RU.N.O. ..."), nessuno, "ActionImportaRUNOExecute",
            I::Pulsante),
        riga(17, "ActionCambiaModelloPerizia", QStringLiteral("Carica un diverso modello di relazione ..."), nessuno,
            "ActionCambiaModelloPeriziaExecute", I::Pulsante),
        riga(18, "ActionStampaDocumentoPDF", QStringLiteral("ActionStampaDocumentoPDF"), nessuno,
            "ActionStampaDocumentoPDFExecute", I::Pulsante),
        riga(19, "ActionEsportaSchedeValutazione", QStringLiteral("Esporta schede di valutazione"), nessuno,
            "ActionEsportaSchedeValutazioneExecute", I::PulsanteEMenuLotto),
        riga(20, "ActionImportaConsulenteLUMA", QStringLiteral("Importa da LUMA Studio Tecnico ..."), nessuno,
            "ActionImportaConsulenteLUMAExecute", I::Pulsante),
        riga(21, "ActionStampaSchedaSopralluogo", QStringLiteral("Check list documentazione"), nessuno,
            "ActionStampaSchedaSopralluogoExecute", I::Pulsante),
        riga(22, "ActionRinomina", QStringLiteral("Rinomina ..."), QKeySequence(Qt::Key_F2), "ActionRinominaExecute",
            I::SoloFinestra),
        riga(23, "ActionInserisciInArchivio", QStringLiteral("Inserisci in archivio"), nessuno,
            "ActionInserisciInArchivioExecute", I::SoloFinestra),
        riga(24, "ActionStampaDocumentazioneOccorrente", QStringLiteral("Check list documentazione"), nessuno,
            "ActionStampaDocumentazioneOccorrenteExecute", I::Pulsante),
        riga(25, "ActionComponiSchedaImmobili", QStringLiteral("Componi scheda immobile"), nessuno,
            "ActionComponiSchedaImmobiliExecute", I::PulsanteEMenuLotto),
        riga(26, "ActionComponiSchedaValutazione", QStringLiteral("Componi Scheda Valutazione"), nessuno,
            "ActionComponiSchedaValutazioneExecute", I::PulsanteEMenuLotto),
        riga(27, "ActionComposizioneTestiBase", QStringLiteral("ActionComposizioneTestiBase"), nessuno,
            "ActionComposizioneTestiBaseExecute", I::PulsanteFile),
        riga(28, "ActionComponiPerizia", QStringLiteral("ActionComponiPerizia"), nessuno, "ActionComponiPeriziaExecute",
            I::Pulsante),
        riga(29, "ActionStampaRelazioneAllegati", QStringLiteral("ActionStampaRelazioneAllegati"), nessuno,
            "ActionStampaRelazioneAllegatiExecute", I::Pulsante),
        riga(30, "ActionEsportaXLS", QStringLiteral("Esporta in XLS ..."), nessuno, "ActionEsportaXLSExecute",
            I::SoloFinestra),
        riga(31, "ActionStampaSchedaValutazioneRiepilogo",
            QStringLiteral("Stampa scheda di valutazione con riepilogo totali"), nessuno,
            "ActionStampaSchedaValutazioneExecute", I::PulsanteRiepilogo),
        riga(32, "ActionImportazioneDaAltraPraticaRI3", QStringLiteral("ActionImportazioneDaAltraPraticaRI3"), nessuno,
            "ActionImportazioneDaAltraPraticaRI3Execute", I::Pulsante),
        riga(33, "ActionEsportaSchedeValutazioneRiepilogo",
            QStringLiteral("Esporta schede di valutazione con riepilogo totali"), nessuno,
            "ActionEsportaSchedeValutazioneExecute", I::PulsanteRiepilogo),
        riga(34, "ActionComponiSchedaValutazioneRiepilogo",
            QStringLiteral("Componi Scheda Valutazione con riepilogo totali"), nessuno,
            "ActionComponiSchedaValutazioneExecute", I::PulsanteRiepilogo),
        riga(35, "ActionExportBrogliaccioImmobili", QStringLiteral("Export brogliaccio immobili"), nessuno,
            "ActionExportBrogliaccioImmobiliExecute", I::Pulsante),
        riga(36, "ActionAppendiArchivio", QStringLiteral("Appendi da archivio ..."), nessuno,
            "ActionAppendiArchivioExecute", I::SoloFinestra),
        riga(37, "ActionAppendiDaSchema", QStringLiteral("Appendi da schema ..."), nessuno,
            "ActionAppendiDaSchemaExecute", I::SoloFinestra),
        riga(38, "ActionImportaVisuraXML", QStringLiteral("Importa da visura catastale (XML) ..."), nessuno,
            "ActionImportaVisuraXMLExecute", I::Pulsante),
        riga(39, "ActionStampaCalcoloMCA", QStringLiteral("ActionStampaCalcoloMCA"), nessuno,
            "ActionStampaCalcoloMCAExecute", I::PulsanteEMenuLotto),
        riga(40, "ActionImportazioneComparabiliDaAltraPraticaRI3",
            QStringLiteral("ActionImportazioneComparabiliDaAltraPraticaRI3"), nessuno,
            "ActionImportazioneComparabiliDaAltraPraticaRI3Execute", I::Pulsante),
        riga(41, "ActionModificaDatiMultiselezione", QStringLiteral("Modifica dati in multiselezione"), nessuno,
            "ActionModificaDatiMultiselezioneExecute", I::SoloFinestra),
        riga(42, "ActionASSOCIA", QStringLiteral("Associa"), nessuno, "ActionASSOCIAExecute", I::SoloFinestra),
        riga(43, "ActionStampaFascicoloComparabiliMCA", QStringLiteral("ActionStampaFascicoloComparabiliMCA"), nessuno,
            "ActionStampaFascicoloComparabiliMCAExecute", I::PulsanteEMenuLotto),
        riga(44, "ActionSPOSTAMAPPALI", QStringLiteral("Sposta mappali in altro immobile"), nessuno,
            "ActionSPOSTAMAPPALIExecute", I::SoloFinestra),
        riga(45, "ActionSPOSTAMAPPALINUOVO", QStringLiteral("Sposta mappali in nuovo immobile"), nessuno,
            "ActionSPOSTAMAPPALIExecute", I::SoloFinestra),
        riga(46, "ActionEDITING", QStringLiteral("Modalità editing"), nessuno, "ActionEDITINGExecute", I::SoloFinestra),
        riga(47, "ActionRIORDINAMAPPALI", QStringLiteral("Riordina mappali"), nessuno, "ActionRIORDINAMAPPALIExecute",
            I::SoloFinestra),
        riga(48, "ActionCOEFFCOSTOCOSTRUZIONE",
            QStringLiteral("Applica coefficiente solo su costo di costruzione unitario (Stima per valore di "
                           "costruzione)"),
            nessuno, "ActionCOEFFCOSTOCOSTRUZIONEExecute", I::SoloFinestra),
        riga(49, "ActionAPPENDIDAALTRO", QStringLiteral("Appendi da altro immobile ..."), nessuno,
            "ActionAPPENDIDAALTROExecute", I::SoloFinestra),
        riga(50, "ActionAGGIORNAVEDIVOCE", QStringLiteral("Aggiorna collegamenti ad altro immobile"), nessuno,
            "ActionAGGIORNAVEDIVOCEExecute", I::SoloFinestra),
        riga(51, "ActionImportaQV1",
            QStringLiteral("Importa da ") + edizioneTrasferimenti + QStringLiteral(" nell'immobile selezionato ..."),
            nessuno, "ActionImportaQV1Execute", I::SoloFinestra),
        riga(52, "ActionImportaQV6",
            QStringLiteral("Importa da ") + edizioneDueDiligence + QStringLiteral(" nell'immobile selezionato ..."),
            nessuno, "ActionImportaQV6Execute", I::SoloFinestra),
        riga(53, "ActionCambiaModelloStima", QStringLiteral("Carica un diverso modello di stima libera ..."), nessuno,
            "ActionCambiaModelloStimaExecute", I::SoloFinestra),
        riga(54, "ActionImpostaStimaLibera", QStringLiteral("Impostazioni foglio e cella valore stimato ..."), nessuno,
            "ActionImpostaStimaLiberaExecute", I::SoloFinestra),
    };
}

} // namespace

// The returned reference stays valid until the program shuts down, so callers may keep it or point
// into the list without copying.
const QList<DefinizioneAzione> &DefinizioniAzioniPratica()
{
    // A function-local static is initialised at the first call, and C++ guarantees that this
    // happens once even if two threads arrive together. Later calls just return the finished list.
    static const QList<DefinizioneAzione> definizioni = costruisci();
    return definizioni;
}

// The numbers match the table's rows sent as PulsanteEMenuLotto (12, 14, 19, 25, 26, 39, 43)
// together with those sent as PulsanteRiepilogo (31, 33, 34). Nothing derives one from the other,
// so a row that changes its InvioComando to or from these two values needs the same change here.
bool AzionePassaIdentificativi(int nNumero)
{
    // All these numbers are also in the print list of riga, so a command that passes ids has
    // lStampa set as well. A number outside the table simply gives false.
    static const QList<int> numeri {12, 14, 19, 25, 26, 31, 33, 34, 39, 43};
    return numeri.contains(nNumero);
}

// The three numbers are in the print list too, but not among those that pass ids. The print
// commands thus fall into three groups: ten that pass ids, these three, and 10, 11 and 35, which
// do neither.
bool AzioneCongelamentoParziale(int nNumero)
{
    return nNumero == 18 || nNumero == 28 || nNumero == 29;
}

// The row is copied into m_definizione, so the action does not depend on the lifetime of the
// definition it was given. Unless changed below, Hint starts empty and Tag and GroupIndex start at
// 0.
AzionePratica::AzionePratica(const DefinizioneAzione &definizione, QObject *parent)
    : QAction(definizione.cCaption, parent)
    , m_definizione(definizione)
{
    // The object name equals the command's name in the table, so Qt's findChild can find the
    // action by it.
    setObjectName(definizione.cNome);
    setShortcut(definizione.tasto);
    // The key works while the focus is in a widget that holds the action or in one of its
    // children. With Qt's default window-wide context, the same key held by two widgets of one
    // window would be ambiguous and trigger neither.
    setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Starting hints for commands 1 to 9, in number order. They are separate from the captions:
    // command 8 has the caption "Sposta in Alto" but the hint "Sposta su".
    static const QStringList suggerimenti {QStringLiteral("Taglia"), QStringLiteral("Copia"), QStringLiteral("Incolla"),
        QStringLiteral("Duplica"), QStringLiteral("Appendi"), QStringLiteral("Inserisci"), QStringLiteral("Elimina"),
        QStringLiteral("Sposta su"), QStringLiteral("Sposta giu")};
    // Command 9 reads index 8, the last entry, and command 10 already keeps an empty Hint. The
    // test bounds the index at the top; at the bottom it relies on numbers starting at 1, since 0
    // would ask for index -1.
    if (definizione.nNumero <= suggerimenti.size())
        Hint = suggerimenti.at(definizione.nNumero - 1);
    // These are the PulsanteRiepilogo rows, and -1 is the property id such a button sends.
    // Commands 12 and 31 name the same handler, but 12 starts with Tag 0 and 31 with -1, which
    // lets that handler tell them apart.
    if (definizione.nNumero == 31 || definizione.nNumero == 33 || definizione.nNumero == 34)
        Tag = -1;
    // Command 44 starts out hidden in the menus and toolbars it is added to, until
    // setVisible(true) is called on it. Command 45, which names the same handler, starts visible.
    if (definizione.nNumero == 44)
        setVisible(false);
}
