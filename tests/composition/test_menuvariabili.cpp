/*
 * Tests the menu that offers placeholders and puts the clicked one into an editor.
 * CreaMenuVariabili() fills a QMenu from the catalogue in the system folder, with groups as
 * submenus. The helpers below flatten that tree, so the tests can count the entries, find one by
 * its text and trigger it.
 */
#include "composition/menuvariabili.h"
#include "platform/core/valtorerror.h"
#include "praticacomposizione.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>
#include <gtest/gtest.h>

using provacomposizione::CartellaSistema;

namespace {

// The placeholders of the menu and of its groups' submenus.
QList<QAction *> voci(const QMenu &menu)
{
    // Goes down into submenus and skips separators, so a group's title doesn't appear in the list.
    QList<QAction *> azioni;
    for (QAction *a : menu.actions()) {
        if (a->menu())
            azioni << voci(*a->menu());
        else if (!a->isSeparator())
            azioni << a;
    }
    return azioni;
}

QAction *voce(const QMenu &menu, const QString &nome)
{
    for (QAction *a : voci(menu)) {
        if (a->text() == nome)
            return a;
    }
    return nullptr;
}

TEST(CreaMenuVariabili, InsertsTheClickedPlaceholderInThePanelsEditor)
{
    QWidget pannello;
    auto *pulsante = new QPushButton(QStringLiteral("Variabili"), &pannello);
    auto *editor = new QTextEdit(&pannello);
    editor->setObjectName(QStringLiteral("cxDBRichEditTESTO"));
    editor->setPlainText(QStringLiteral("Su incarico di XX."));
    QMenu menu;

    CreaMenuVariabili(QStringLiteral("01"), *pulsante, menu, CartellaSistema());
    const int quante = int(voci(menu).size());
    // The second call refills the same menu: the count must stay and not double.
    CreaMenuVariabili(QStringLiteral("01"), *pulsante, menu, CartellaSistema());
    EXPECT_EQ(voci(menu).size(), quante);
    // The first group's title, a submenu of its own as the list is long; no menu taller than a screen.
    EXPECT_EQ(menu.actions().front()->text(), QStringLiteral("Dati generali"));
    EXPECT_TRUE(menu.actions().front()->menu() || menu.actions().front()->isSeparator());
    EXPECT_LE(menu.actions().size(), 40);
    for (QAction *gruppo : menu.actions()) {
        if (gruppo->menu()) {
            EXPECT_LE(gruppo->menu()->actions().size(), 40) << gruppo->text().toStdString();
        }
    }
    // The submenus found at any depth must match the top entries in number, so one left over from
    // the first fill would raise the count.
    EXPECT_EQ(menu.findChildren<QMenu *>().size(), menu.actions().size()) << "a refill leaves no old submenu";

    QAction *committenti = voce(menu, QStringLiteral("$ELENCOCOMMITTENTI$"));
    ASSERT_NE(committenti, nullptr);
    EXPECT_TRUE(committenti->toolTip().contains(QStringLiteral("<b>$ELENCOCOMMITTENTI$</b>")));
    EXPECT_TRUE(committenti->toolTip().contains(QStringLiteral("Elenco dei committenti")));

    QTextCursor selezione = editor->textCursor();
    // Selects "XX", at 15 to 17. The click replaces it, and the 19 characters of the placeholder
    // put the cursor at 15 + 19 = 34.
    selezione.setPosition(15);
    selezione.setPosition(17, QTextCursor::KeepAnchor);
    editor->setTextCursor(selezione);
    committenti->trigger();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Su incarico di $ELENCOCOMMITTENTI$."));
    EXPECT_EQ(editor->textCursor().position(), 34);
}

TEST(CreaMenuVariabili, APanelWithoutEditorIgnoresTheClickAndAMissingCatalogueLeavesNoItem)
{
    QWidget pannello;
    auto *pulsante = new QPushButton(&pannello);
    QMenu menu;
    CreaMenuVariabili(QStringLiteral("01"), *pulsante, menu, CartellaSistema());
    ASSERT_FALSE(voci(menu).isEmpty());
    voci(menu).front()->trigger();

    TempFolder vuota;
    // The menu still holds the entries of the call above; a failed refill has to empty it.
    EXPECT_THROW(CreaMenuVariabili(QStringLiteral("01"), *pulsante, menu, vuota.path()), ValtorError);
    EXPECT_TRUE(menu.actions().isEmpty());
}

} // namespace
