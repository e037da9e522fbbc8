/*
 * Fills a menu with the variables of the catalogue and makes a click write the variable's name
 * into the text editor beside the button. A refill first removes the old entries, then reads the
 * catalogue and lays it out flat or in submenus, depending on its length. The click handler keeps
 * its own copy of the text and a guarded pointer to the panel, so it doesn't need the catalogue
 * again.
 */
#include "menuvariabili.h"

#include "platform/richtext/rtfreader.h"
#include "variabili.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

QString suggerimento(const VoceMenuVariabili &voce)
{
    QTextDocument descrizione;
    if (RtfReader::isRtf(voce.cDescrizione))
        RtfReader::read(voce.cDescrizione, descrizione);
    else
        descrizione.setPlainText(voce.cDescrizione);
    return QStringLiteral("<p style=\"width:300px\"><b>%1</b></p>%2")
        .arg(voce.cNome.toHtmlEscaped(), descrizione.toHtml());
}

} // namespace

// More items than this, and the groups become submenus.
constexpr long kVociMenuVariabiliInUnaColonna = 30;

void CreaMenuVariabili(const QString &cTipo, QWidget &pulsante, QMenu &menu, const QString &cSystemPath)
{
    // The items of the last filling, last first; actions of others are only taken off the menu.
    const QList<QAction *> vecchie = menu.actions();
    // Ownership decides what is deleted: section headings and submenus belong to the menu, flat
    // items to the button.
    for (auto it = vecchie.crbegin(); it != vecchie.crend(); ++it) {
        QAction *azione = *it;
        menu.removeAction(azione);
        // A group's submenu goes with its items.
        if (QMenu *gruppo = azione->menu(); gruppo && gruppo->parent() == &menu)
            delete gruppo;
        else if (azione->parent() == &menu || azione->parent() == &pulsante)
            delete azione;
    }
    menu.setToolTipsVisible(true);

    const std::vector<VoceMenuVariabili> voci = VociMenuVariabili(cSystemPath, cTipo);
    QPointer<QWidget> pannello = pulsante.parentWidget();
    // A list taller than a screen goes into a submenu for each of its groups.
    const auto nVoci
        = std::count_if(voci.begin(), voci.end(), [](const VoceMenuVariabili &v) { return !v.lIntestazione; });
    // Headings aren't counted: 30 items stay in one column, 31 go into submenus.
    const bool lSottomenu = nVoci > kVociMenuVariabiliInUnaColonna;
    QMenu *destinazione = &menu;
    for (const VoceMenuVariabili &voce : voci) {
        if (voce.lIntestazione) {
            if (lSottomenu) {
                destinazione = menu.addMenu(voce.cNome);
                destinazione->setToolTipsVisible(true);
            } else {
                menu.addSection(voce.cNome);
            }
            continue;
        }
        // An item of a submenu belongs to that submenu, so deleting the group at the next filling
        // deletes its items too.
        auto *azione
            = destinazione == &menu ? new QAction(voce.cNome, &pulsante) : new QAction(voce.cNome, destinazione);
        azione->setToolTip(suggerimento(voce));
        QObject::connect(azione, &QAction::triggered, azione, [pannello, testo = voce.cNome] {
            // The panel may be gone by the time of the click, and the QPointer is then null.
            if (!pannello)
                return;
            auto *editor
                = pannello->findChild<QTextEdit *>(QStringLiteral("cxDBRichEditTESTO"), Qt::FindDirectChildrenOnly);
            if (!editor)
                return;
            QTextCursor cursore = editor->textCursor();
            cursore.insertText(testo);
            // textCursor gives a copy, so the moved caret has to be handed back.
            editor->setTextCursor(cursore);
        });
        destinazione->addAction(azione);
    }
}
