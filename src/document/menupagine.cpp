#include "document/menupagine.h"

#include "common/configurazione.h"
#include "document/finestraprincipale.h"
#include "document/menuoperazioni.h"
#include "document/tpraticaform.h"
#include "imports/importazioni.h"
#include "platform/ui/prompter.h"
#include "store/documentopratica.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QTreeView>

namespace {

void mostraMenu(TPraticaForm &f, QAbstractItemView *vista, const QPoint &punto)
{
    QMenu menu(&f);
    menu.setObjectName(QStringLiteral("PopupMenuOPERAZIONI"));
    bool separatore = false;
    for (const VoceMenuOperazioni &voce : PopupMenuOPERAZIONIPopup(f)) {
        if (!voce.lVisibile)
            continue;
        AzionePratica *azione = voce.nAzione > 0 ? f.azione(voce.nAzione) : nullptr;
        // Items of the menu's own handlers that are not built yet are left out.
        if (!azione)
            continue;
        if (separatore && (voce.nAzione == 10 || voce.nAzione == 22)) {
            menu.addSeparator();
            separatore = false;
        }
        separatore = true;
        QAction *elemento = menu.addAction(voce.cCaption.isEmpty() ? azione->text() : voce.cCaption);
        elemento->setObjectName(voce.cNome);
        elemento->setEnabled(azione->isEnabled());
        elemento->setCheckable(voce.lSpuntata);
        elemento->setChecked(voce.lSpuntata);
        // Run from the menu, a command keeps the parameters it last received.
        QObject::connect(elemento, &QAction::triggered, azione, &QAction::trigger);
    }
    if (!menu.isEmpty())
        menu.exec(vista->viewport()->mapToGlobal(punto));
}

void importaVisura(TPraticaForm &f, bool lXml)
{
    DocumentoPratica &d = f.documento();
    const QString cFile = Prompter::current().openFileName(QStringLiteral("Importa da visura catastale"),
        f.principale().configurazione().cDocumentiPath,
        lXml ? QStringLiteral("Visure catastali XML (*.xml *.XML)")
             : QStringLiteral("Visure catastali PDF (*.pdf *.PDF)"));
    if (cFile.isEmpty())
        return;
    const bool lDaAlbero = f.cxTreeListIMMOBILI->hasFocus();
    const int nIdImmobile = d.ClientDataSetIMMOBILI.isEmpty()
        ? -1
        : d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asInteger();
    bool lImportata = false;
    {
        CongelamentoGuard congelamento(d, false);
        lImportata = Importazioni().EseguiImportazioneVisura(cFile, &f, false, nIdImmobile, lDaAlbero, false);
    }
    if (lImportata)
        f.PopolaAlberoImmobili(nIdImmobile > 0 ? nIdImmobile : 0, false, 0, false);
}

} // namespace

void InstallaMenuPagine(TPraticaForm &f)
{
    for (const QString &nome : f.elementi().nomi()) {
        if (!nome.startsWith(QLatin1String("cxGrid")))
            continue;
        auto *vista = qobject_cast<QAbstractItemView *>(f.elementi()[nome].widget());
        if (!vista || vista->contextMenuPolicy() == Qt::CustomContextMenu)
            continue;
        vista->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(vista, &QWidget::customContextMenuRequested, &f,
            [&f, vista](const QPoint &punto) { mostraMenu(f, vista, punto); });
    }
}

void RegistraComandiImportazione(TPraticaForm &f)
{
    f.ImpostaGestore(13, [&f](AzionePratica &) { importaVisura(f, false); });
    f.ImpostaGestore(38, [&f](AzionePratica &) { importaVisura(f, true); });
}
